// The main window's "ส่งออกแฟ้มเอกสารเป็น PDF ...": the current folder's
// stored pages as one PDF file, after its password when it has one.
#include "app/mainform.h"

#include "platform/ui/dialogs.h"
#include "store/dmcenter.h"
#include "viewer/pdfexport.h"

void TMainForm::mnuExportPdfClick()
{
    TdmCenter &dm = *dmCenter;
    if (dm.DocumentTable.IsEmpty()) {
        ShowMessage(QStringLiteral("ไม่มีแฟ้มเอกสารให้ส่งออก"));
        return;
    }
    if (!FolderPasswordGiven())
        return;
    const TStoredFolder folder = StoredFolderOf(dm.DocumentTable);
    if (StoredPageNumbers(dm.dbTambra, folder.DocNo).empty()) {
        ShowMessage(QStringLiteral("แฟ้มเอกสารนี้ไม่มีภาพเอกสาร"));
        return;
    }
    const QString fileName =
        AskPdfFileName(this, QStringLiteral("ส่งออกแฟ้มเอกสารเป็น PDF"), ProposedPdfFileName(folder.Name));
    if (fileName.isEmpty())
        return;
    ExportFolderWithProgress(this, dm.dbTambra, folder, fileName,
                             {QStringLiteral("กำลังส่งออกแฟ้มเอกสารเป็น PDF ..."), QStringLiteral("ยกเลิก")});
}
