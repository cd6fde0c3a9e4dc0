#pragma once
// The three commands of the main window's special menu: backup, restore and
// emptying the store, with what the main window shows around them
// (questions, the running report, messages, reopening the lists).
#include <QString>

#include <functional>

#include "platform/db/services.h"
#include "store/maintenance.h"

class TdmCenter;
class QPlainTextEdit;
class QWidget;

// The main window owns the memo and the folder grid; the commands borrow
// them while they run.
class TMaintenanceCommands {
public:
    // memo: the hidden report memo; grid: the folder grid it stands in for;
    // listArea: the area of both lists, set aside while the memo shows.
    TMaintenanceCommands(TdmCenter &dm, const QString &programFolder, QPlainTextEdit *memo, QWidget *grid,
                         QWidget *listArea);

    void mnuBackupClick();
    void mnuRestoreClick();
    void mnuDeleteAllClick();

    // The memo is emptied after this many lines, so a long report never
    // grows without bound.
    static constexpr int kReportLinesKept = 500;
    // Appends one report line to the memo as the commands do.
    void AppendReportLine(const QString &line);

    TIBBackupService Backup1;
    TIBRestoreService Restore1;

private:
    // Runs one service with its report in the memo, then says what run returned.
    void RunService(const std::function<QString(TServiceReport &)> &run, bool reopenLists);
    void ShowReport();
    void HideReport();
    void ReopenLists();

    TdmCenter &dm_;
    QString folder_;
    QPlainTextEdit *memo_;
    QWidget *grid_;
    QWidget *listArea_;
    int lines_ = 0;
};
