#pragma once
// Exporting pages as a PDF file from the windows: the save dialog that
// proposes the folder's name, and the export itself behind a progress dialog
// that can be cancelled. The viewer's File menu ("Export PDF ...") and the
// main window's folder menu both use these.
#include <QString>

#include <functional>
#include <vector>

#include "pdf/folderexport.h"

class QWidget;
class TDibGraphic;

// The texts of the progress dialog, in the language of the window that shows it.
struct TPdfProgressTexts {
    QString Label;
    QString Cancel;
};

// The file name proposed for a folder: its name made safe as a file name
// (no '/' and no leading dot), with ".pdf".
QString ProposedPdfFileName(const QString &folderName);

// The platform's save dialog, starting in the user's documents folder with
// the proposed name; empty when the user cancels. Tests replace it.
extern std::function<QString(QWidget *parent, const QString &caption, const QString &proposed)> AskPdfFileName;

// Exports the folder's stored pages behind a progress dialog. Returns false
// when the user cancelled (nothing is written then).
bool ExportFolderWithProgress(QWidget *parent, TIBDatabase &db, const TStoredFolder &folder, const QString &fileName,
                              const TPdfProgressTexts &texts);
