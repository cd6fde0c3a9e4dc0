// The viewer's "Export PDF ..." command: every stored page of the folder, or
// the page shown, as one PDF file.
#include "viewer/viewform.h"

#include "imageview/imagescrollbox.h"
#include "pdf/pdfdocument.h"
#include "platform/ui/dialogs.h"
#include "store/dmcenter.h"
#include "viewer/pdfexport.h"

void TViewForm::ExportPdfMenuClick()
{
    TdmCenter &dm = *dmCenter;
    const bool storedPages = dm.ImageFileTable.Active() && !dm.ImageFileTable.IsEmpty();
    const TDibGraphic *shown = ImageScrollBox->Graphic();
    if (!storedPages && shown->Empty()) {
        MessageDlg(QStringLiteral("There are no pages to export"), mtInformation, {mrOk});
        return;
    }
    // Yes: every stored page; No: the page shown. A folder with only one of
    // the two takes it without asking.
    bool allPages = storedPages;
    if (storedPages && !shown->Empty()) {
        const TModalResult answer =
            MessageDlg(QStringLiteral("Export every page of the folder?\r\nYes: all pages   No: the page shown only"),
                       mtConfirmation, {mrYes, mrNo, mrCancel}, QStringLiteral("Export PDF"));
        if (answer == mrCancel)
            return;
        allPages = answer == mrYes;
    }

    const TStoredFolder folder = StoredFolderOf(dm.DocumentTable);
    const QString fileName = AskPdfFileName(this, QStringLiteral("Export PDF"), ProposedPdfFileName(folder.Name));
    if (fileName.isEmpty())
        return;
    if (allPages) {
        ExportFolderWithProgress(this, dm.dbTambra, folder, fileName,
                                 {QStringLiteral("Exporting the folder's pages ..."), QStringLiteral("Cancel")});
        return;
    }
    // The page as shown, changes not yet stored included; its stored words
    // only while it is the stored page unchanged.
    const bool stored = storedPages && dm.ImageFileTable.State() == dsBrowse && UndoGraphic->Empty();
    TPdfDocument doc;
    doc.AddPage(*shown, stored ? StoredPageWords(dm.dbTambra, folder.DocNo, dm.ImageFileTablePAGENO->AsInteger())
                               : std::vector<TPdfWord>{});
    TPdfInfo info;
    info.Title = folder.Name;
    info.Author = DefaultPdfAuthor();
    info.Created = folder.OnDate;
    info.Modified = QDateTime::currentDateTime();
    doc.Save(fileName, info);
}
