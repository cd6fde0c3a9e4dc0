// The File, Edit and View commands of the page viewer.
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>

#include <array>

#include "imageview/imagescrollbox.h"
#include "platform/core/convert.h"
#include "platform/ui/dialogs.h"
#include "print/dibgraphicprinter.h"
#include "print/printer.h"
#include "print/printoptionform.h"
#include "scan/pagecleaning.h"
#include "scan/scanner.h"
#include "store/dmcenter.h"
#include "viewer/picturedialog.h"
#include "viewer/viewform.h"

namespace {
const char *const kNoScanner = "A scanner is not configured on your computer";
} // namespace

void TViewForm::OpenMenuClick()
{
    TOpenPictureDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenImageFile(dialog.selectedFiles().constFirst());
}

void TViewForm::SaveMenuClick()
{
    TIBQuery &pages = dmCenter->ImageFileTable;
    if (!Editing())
        pages.Edit();
    if (ImageScrollBox->Graphic()->Empty()) {
        ShowMessage(QStringLiteral("ไม่มีเอกสารใดให้จัดเก็บ"));
        return;
    }
    try {
        StorePageImage();
    } catch (const std::exception &) {
        // A page that cannot be made into BMP data is dropped without a word.
        pages.Cancel();
        return;
    }
    PostPage();
}

QString PageNotSavedText(const QString &reason)
{
    // The folder went while the page was open: another desk deleted it (a
    // new page then breaks the page-to-folder link, a changed page is gone
    // with its folder).
    const bool folderGone = reason.contains(QLatin1String("FK_IMAGEFILE_DOCUMENT"))
                            || reason.contains(QLatin1String("no longer exists"));
    const QString what = folderGone ? QStringLiteral("จัดเก็บหน้านี้ไม่ได้ เพราะแฟ้มเอกสารนี้ไม่มีอยู่แล้ว "
                                                     "(อาจถูกลบจากเครื่องอื่น)")
                                    : QStringLiteral("จัดเก็บหน้านี้ไม่ได้");
    return what
           + QStringLiteral("\nหน้านี้ยังอยู่บนจอ คัดลอกหรือพิมพ์เก็บไว้ได้ก่อนยกเลิก"
                            "\n\n")
           + reason;
}

bool TViewForm::PostPage()
{
    try {
        dmCenter->ImageFileTable.Post();
        return true;
    } catch (const std::exception &e) {
        // Nothing is lost: the row stays in editing and the page on screen.
        MessageDlg(PageNotSavedText(QString::fromUtf8(e.what())), mtError, {mrOk});
        return false;
    }
}

void TViewForm::PrintMenuClick()
{
    // With nowhere to print (no printer on this desk, none chosen yet) the
    // printer selection comes first: a printer, or a PDF file.
    if (!printer_->Ready() && !ChoosePrinter())
        return;
    TPrintMode mode;
    double width, height;
    {
        TPrintOptionForm options(this);
        if (options.exec() != QDialog::Accepted)
            return;
        mode = options.GetPrintMode();
        width = StrToFloat(options.WidthFld->text());
        height = StrToFloat(options.HeightFld->text());
    }
    TDibGraphicPrinter printer(*printer_);
    printer.SetPrintMode(mode);
    printer.PrintWidth = width;
    printer.PrintHeight = height;
    printer.ManageDocument = false;

    printer_->Title = QStringLiteral("Vantrel Demo");
    printer_->BeginDoc();
    try {
        printer.Print(*ImageScrollBox->Graphic());
        // TextOut places the text's top-left corner at the point.
        printer_->Canvas()->drawText(QRect(10, 10, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                                     QStringLiteral("Vantrel Image Library"));
        printer_->EndDoc();
    } catch (...) {
        // A job left open would hold the printer for the next print.
        printer_->Abort();
        throw;
    }
}

void TViewForm::PrintSetupMenuClick() { ChoosePrinter(); }

bool TViewForm::ChoosePrinter()
{
    // The printer selection dialog: a printer, or a PDF file where there is
    // none, and its paper. What is chosen stays the printer of the next Print.
    QPrintDialog dialog(&printer_->Device(), this);
    dialog.setObjectName(QStringLiteral("PrintSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // It only chooses; printing is the Print command's.
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>())
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    return dialog.exec() == QDialog::Accepted;
}

void TViewForm::ScanMenuClick()
{
    if (!Scanner->ScannerAvailable()) {
        ShowMessage(QString::fromLatin1(kNoScanner));
        return;
    }
    std::array<uint8_t, 16> userData{};
    const bool leaveOutBlank = StartScanCleaning();
    setEnabled(false);
    struct Enable {
        TViewForm *w;
        ~Enable()
        {
            w->setEnabled(true);
            w->ScanCleaner.reset();
        }
    } enable{this};
    Scanner->Acquire(userData.data(),
                     [this](HGLOBAL dib, uint16_t x, void *user, uint16_t y) { ScannerImage(dib, x, user, y); });
    if (leaveOutBlank)
        EndScanCleaning();
}

void TViewForm::ScannerImage(HGLOBAL hDib, uint16_t xResolution, void *, uint16_t yResolution)
{
    TDibGraphic page;
    page.LoadFromHDib(hDib);
    page.SetXDotsPerInch(xResolution);
    page.SetYDotsPerInch(yResolution);
    if (ScanCleaner && !ScanCleaner->Clean(page))
        return;
    ImageScrollBox->AssignGraphic(&page);
    DropPageHits();
    ZoomEditChange();
}

void TViewForm::SelectScannerMenuClick()
{
    if (Scanner->ScannerAvailable())
        Scanner->SelectSource();
    else
        ShowMessage(QString::fromLatin1(kNoScanner));
}

void TViewForm::ExitMenuClick() { close(); }

void TViewForm::KeepUndo()
{
    UndoGraphic->Assign(ImageScrollBox->Graphic());
    UndoMarks = ImageScrollBox->MarkedBoxes();
    undoKept_ = true;
}

bool TViewForm::CanUndo() const { return undoKept_ || !UndoGraphic->Empty(); }

void TViewForm::UndoMenuClick()
{
    if (!CanUndo())
        return;
    // The undo copy's pixels go back into the view as they are.
    ImageScrollBox->Graphic()->TakeImage(*UndoGraphic);
    ImageScrollBox->Redraw(true);
    ImageScrollBox->SetMarkedBoxes(std::move(UndoMarks));
    UndoMarks.clear();
    undoKept_ = false;
}

void TViewForm::CopyMenuClick() { ImageScrollBox->Graphic()->AssignTo(*QGuiApplication::clipboard()); }

void TViewForm::PasteMenuClick()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard->mimeData();
    if (!data || !data->hasImage())
        return;
    // Take the bitmap first: a clipboard that cannot give one leaves both the
    // page and the undo copy as they were.
    TDibGraphic pasted;
    pasted.Assign(*clipboard);
    KeepUndo();
    ImageScrollBox->Graphic()->Assign(&pasted);
    ImageScrollBox->Redraw(true);
    DropPageHits();
}

void TViewForm::AntiAliasedMenuClick() { ImageScrollBox->SetAntiAliased(AntiAliasedMenu->isChecked()); }

void TViewForm::CenteredMenuClick() { ImageScrollBox->SetCentered(CenteredMenu->isChecked()); }

void TViewForm::DragMenuClick()
{
    ImageScrollBox->SetMouseMode(mmDrag);
    DragMenu->setChecked(true);
    SelectMenu->setChecked(false);
}

void TViewForm::SelectMenuClick()
{
    ImageScrollBox->SetMouseMode(mmQuickSelect);
    SelectMenu->setChecked(true);
    DragMenu->setChecked(false);
}

void TViewForm::ActualSizeMenuClick() { ImageScrollBox->SetZoomMode(zmOriginalSize); }
void TViewForm::FullPageMenuClick() { ImageScrollBox->SetZoomMode(zmFullPage); }
void TViewForm::FitWidthMenuClick() { ImageScrollBox->SetZoomMode(zmFitWidth); }
void TViewForm::FitHeightMenuClick() { ImageScrollBox->SetZoomMode(zmFitHeight); }

void TViewForm::AnimatedMenuClick() { ImageScrollBox->SetAnimated(AnimatedMenu->isChecked()); }
