// How a page travels between its row of the page list and the view: shown
// from the row's bytes (while they are written to "temp.BMP"), opened from
// a file, and stored back as BMP data.
#include <QGuiApplication>
#include <QLineEdit>

#include "formats/fileload.h"
#include "image/registry.h"
#include "image/waitcursor.h"
#include "imageview/imagescrollbox.h"
#include "platform/core/finally.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/updown.h"
#include "store/dmcenter.h"
#include "viewer/temppagefile.h"
#include "viewer/viewform.h"

namespace {

// The number of images the class registered for fileName finds in bytes.
int ImageCountOfBytes(const QString &fileName, const QByteArray &bytes)
{
    TByteViewStream stream(bytes);
    return GraphicStreamImageCount(fileName, stream);
}

} // namespace

void TViewForm::ImageFileDSDataChange(TField *field)
{
    TdmCenter &dm = *dmCenter;
    TIBQuery &pages = dm.ImageFileTable;
    // The page being stored comes from the screen: the screen keeps it,
    // also when the database then refuses the row.
    if (field && field == dm.ImageFileTableIMAGES && Editing())
        return;
    // A page that cannot be shown is reported here: the data operation that
    // made it current has succeeded and must not look as if it failed.
    Guarded([&] {
        if (pages.Active() && !pages.IsEmpty() && pages.State() != dsInsert && dm.ImageFileTableIMAGES->BlobSize() > 0)
            ShowPageImage();
        else {
            ImageScrollBox->Clear();
            DropPageHits();
        }
    });
}

void TViewForm::ShowPageImage()
{
    // The last page's bytes are still being written to the file.
    tempFile_->Finish();
    TempFileName = programFolder_ + QStringLiteral("temp.BMP");
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Finally restore([] { QGuiApplication::restoreOverrideCursor(); });
    // Into the bytes of the last page: a page of the same size needs no
    // fresh memory.
    dmCenter->ImageFileTableIMAGES->ReadBlobInto(pageBytes_);
    tempFile_->Start(TempFileName, pageBytes_);
    if (GraphicClassForFile(TempFileName)) {
        // The page is read from its bytes in memory by the class the file
        // would be read by, while they are written to the file.
        OpenImage(TempFileName, &pageBytes_);
    } else {
        // Qt's readers, which read files only.
        tempFile_->Finish();
        OpenImageFile(TempFileName);
    }
    ShowPageHits();
}

void TViewForm::OpenImageFile(const QString &fileName) { OpenImage(fileName, nullptr); }

void TViewForm::FinishTempFile() { tempFile_->Finish(); }

void TViewForm::OpenImage(const QString &fileName, const QByteArray *bytes)
{
    setWindowTitle(QStringLiteral("บันทึกเอกสารของแฟ้ม - ") + dmCenter->DocumentTableDESCRIPT->AsString());
    DropPageHits();
    {
        TWaitCursor wait;
        const int count = bytes ? ImageCountOfBytes(fileName, *bytes) : ImageScrollBox->GetImageCount(fileName);
        PageUpDown->SetRange(1, count);
        pageEditAttached_ = false;
        {
            Finally attach([this] { pageEditAttached_ = true; });
            PageEdit->setText(QStringLiteral("1"));
            PageUpDown->SetPosition(1);
        }
        bool all = false;
        if (count >= 2)
            all = MessageDlg(QStringLiteral("The file contains %1 images.\r"
                                            "Note that for animations, all images\r"
                                            "must be loaded in memory.\r"
                                            "Load all images in memory?\r")
                                 .arg(count),
                             mtConfirmation, {mrYes, mrNo})
                  == mrYes;
        if (bytes) {
            TByteViewStream stream(*bytes);
            ImageScrollBox->LoadFromStream(stream, fileName, all ? 0 : 1);
        } else {
            ImageScrollBox->LoadFromFile(fileName, all ? 0 : 1);
        }
        PageFileName = count > 1 ? fileName : QString();
    }
    ZoomEditChange();
}

void TViewForm::StorePageImage()
{
    TMemoryStream stream;
    ImageScrollBox->SaveToStream(stream, QStringLiteral("BMP"));
    dmCenter->ImageFileTableIMAGES->SetAsBytes(
        QByteArray(reinterpret_cast<const char *>(stream.Memory()), qsizetype(stream.Size())));
}
