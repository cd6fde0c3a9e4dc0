#pragma once
// The main window: cabinets on the left, the folders of the current cabinet
// on the right, a tool panel and the main menu. All its work goes through the
// datasets of dmCenter. It is the program's main window: closing it ends
// the program.
//
//   TMainForm form(ProgramFolder());
//   form.showMaximized();   // showing opens the cabinet, folder and page lists
#include <QMainWindow>

#include <functional>

#include "ocr/normalise.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class TDBGrid;
class TFilterDialog;

class TMainForm : public QMainWindow {
public:
    // programFolder: where TAMBRA.GDB, its backup and the temporary files lie
    // (with its trailing separator): the program's own folder or the one
    // ArchiveFolder (platform/db/archive.h) chose.
    explicit TMainForm(const QString &programFolder, QWidget *parent = nullptr);
    ~TMainForm() override;

    QString ProgramFolder() const { return programFolder_; }

    // Tool panel.
    QWidget *Panel1;
    QToolButton *NewDocBtn;
    QToolButton *EditDocBtn;
    QToolButton *AddImageBtn;
    QToolButton *ExitBtn;
    // Lists.
    QSplitter *Splitter1;
    TDBGrid *GroupFileDBGrid;
    TDBGrid *DocumentDBGrid;
    // Report of a running backup or restore; hidden otherwise.
    QPlainTextEdit *Memo1;
    // Search dialogs.
    TFilterDialog *FilterGroupFileDlg;
    TFilterDialog *FilterDocumentDlg;
    // Menu.
    QMenu *mnuAdd, *mnuEdit, *mnuSearch, *mnuSpecial;
    QAction *mnuInsertCabinet, *mnuInsertDocument, *mnuExit;
    QAction *mnuEditCabinet, *mnuEditDocument, *mnuExportPdf, *mnuDeleteCabinet, *mnuDeleteDocument;
    QAction *N1, *N2, *N6, *N7;
    QAction *mnuFindText; // the words on the pages (textsearchform.cpp)
    QAction *N8, *mnuAbout, *mnuBackup, *mnuRestore, *mnuDeleteAll;
    // F5: re-lists cabinets and folders, so what other desks on a shared
    // archive added shows; the current cabinet and folder stay current.
    QAction *RefreshAction;
    void RefreshLists();

    // The windows a folder opens in: its pages (folders of page images) and
    // its attached files ("Y" folders). Each shows its window modally and
    // returns when it has closed; unset, nothing opens. The program sets
    // both with WireChildWindows (app/childwindows.h).
    std::function<void()> OpenPageViewer;
    std::function<void()> OpenAttachedFiles;
    // The last query the search window showed results for: the page viewer
    // marks its words on the pages.
    QString LastSearchQuery;
    TMatchMode LastSearchMode = TMatchMode::Loose;

    void FormShow();
    void FormDestroy();
    void NewDocBtnClick();
    void EditDocBtnClick();
    void DocumentDBGridDblClick();
    void ExitBtnClick();
    void mnuInsertCabinetClick();
    void mnuEditCabinetClick();
    void mnuDeleteCabinetClick();
    void mnuDeleteDocumentClick();
    void mnuExportPdfClick(); // exportpdfmenu.cpp
    // The current folder's password, asked when it has one; false when it
    // was not given (cancelled, or wrong: then said so).
    bool FolderPasswordGiven();
    void mnuFindTextClick(); // textsearchform.cpp
    void N1Click();
    void N2Click();
    void N6Click();
    void N7Click();
    // Help, about and database maintenance.
    void N8Click();
    void mnuAboutClick();
    void mnuBackupClick();
    void mnuRestoreClick();
    void mnuDeleteAllClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void BuildToolPanel();
    void BuildLists();
    void BuildMenu();
    void ShowDocumentForm();
    // Posts the cabinet row being named; a refused name leaves the row in
    // editing with the list's cursor on it, and raises.
    void PostCabinetName();
    // Cancels a cabinet row left in editing by a refused name.
    void DropRefusedCabinetRow();

    QString programFolder_;
    bool shown_ = false;
};
