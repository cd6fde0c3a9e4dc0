#pragma once
// "About": the terms under which the program may be used, and which archive
// is open (a file on this desk or "host[/port]:database" on a server).
#include "app/textwindow.h"

class TAboutBox : public TTextWindow {
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    TAboutBox(const QString &openArchive, QWidget *parent = nullptr);
    static QString TermsText();
    // The opening line naming the open archive (shown before the terms);
    // empty when none is named.
    static QString ArchiveText(const QString &openArchive);
};
