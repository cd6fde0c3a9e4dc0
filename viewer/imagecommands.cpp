// The Image menu commands of the page viewer: each asks what it needs first,
// then runs one transform from the undo copy into the shown image.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

#include "image/waitcursor.h"
#include "imageview/imagescrollbox.h"
#include "platform/core/convert.h"
#include "platform/core/finally.h"
#include "platform/ui/dialogs.h"
#include "transforms/brightness.h"
#include "transforms/contrast.h"
#include "transforms/convolution.h"
#include "transforms/crop.h"
#include "transforms/dialogs/cropform.h"
#include "transforms/dialogs/formatconversionform.h"
#include "transforms/dialogs/resizeform.h"
#include "transforms/flip.h"
#include "transforms/gamma.h"
#include "transforms/gray.h"
#include "transforms/imageformat.h"
#include "transforms/negative.h"
#include "transforms/resize.h"
#include "transforms/rotate.h"
#include "viewer/viewform.h"

namespace {

// Runs T with its own defaults: the commands without parameters.
template <class T> void ApplyPlain(TViewForm &form)
{
    T transform;
    form.ApplyImageTransform(transform);
}

} // namespace

void TViewForm::ApplyImageTransform(TImageTransform &transform)
{
    TWaitCursor wait;
    TDibGraphic *shown = ImageScrollBox->Graphic();
    const QSize before(shown->Width(), shown->Height());
    // The shown pixels themselves become the undo copy, and the transform
    // builds the result into the view: no copy of the page.
    UndoGraphic->TakeImage(*shown);
    UndoMarks = ImageScrollBox->MarkedBoxes();
    transform.OnProgress = [this](TImageTransform *sender, uint8_t percent) { TransformProgress(sender, percent); };
    // Also when the transform fails: the shown image may then be partly
    // written, and the view must show what Save would store. Undo brings
    // back the image from before; a transform that refused before writing
    // anything leaves the page as it was.
    bool done = false;
    Finally redraw([&] {
        const bool unchanged = shown->Empty();
        if (unchanged)
            shown->Assign(UndoGraphic.get());
        ImageScrollBox->Redraw(true);
        // A failed transform may have written part of the page: the marks
        // cannot be trusted then; Undo brings them back with the page.
        if (done)
            FollowPageHits(transform, before);
        else if (unchanged)
            ImageScrollBox->SetMarkedBoxes(UndoMarks, -1);
        else
            DropPageHits();
    });
    transform.ApplyOnDest(*UndoGraphic, *shown);
    done = true;
}

// ---------------------------------------------------------------- rotate, flip

namespace {
void Rotate(TViewForm &form, double degrees)
{
    TRotateTransform transform;
    transform.Degrees = degrees;
    form.ApplyImageTransform(transform);
}
} // namespace

void TViewForm::Rotate90MenuClick() { Rotate(*this, 90.0); }
void TViewForm::Rotate180MenuClick() { Rotate(*this, 180.0); }
void TViewForm::Rotate270MenuClick() { Rotate(*this, 270.0); }

void TViewForm::RotateArbitraryMenuClick()
{
    QString text = QStringLiteral("45");
    if (!InputQuery(QStringLiteral("Rotate"), QStringLiteral("Rotation Angle"), text))
        return;
    // Any angle: the transform itself refuses what it cannot turn by.
    Rotate(*this, StrToFloat(text));
}

void TViewForm::FlipHorizontalMenuClick() { ApplyPlain<TFlipHorizontalTransform>(*this); }
void TViewForm::FlipVerticalMenuClick() { ApplyPlain<TFlipVerticalTransform>(*this); }

// ---------------------------------------------------------------- negative, crop

void TViewForm::NegativeMenuClick() { ApplyPlain<TNegativeTransform>(*this); }

void TViewForm::CropMenuClick()
{
    TCropTransform transform;
    {
        TCropForm form(this);
        if (form.exec() != QDialog::Accepted)
            return;
        transform.CutLeft = StrToInt(form.LeftFld->text());
        transform.CutTop = StrToInt(form.TopFld->text());
        transform.CutRight = StrToInt(form.RightFld->text());
        transform.CutBottom = StrToInt(form.BottomFld->text());
    }
    ApplyImageTransform(transform);
}

// ---------------------------------------------------------------- filters

void TViewForm::SharpenMenuClick() { ApplyPlain<TSharpenTransform>(*this); }
void TViewForm::SmoothMenuClick() { ApplyPlain<TSmoothTransform>(*this); }
void TViewForm::EdgeDetectionMenuClick() { ApplyPlain<TEdgeTransform>(*this); }
void TViewForm::EmbossMenuClick() { ApplyPlain<TEmbossTransform>(*this); }

// ---------------------------------------------------------------- tones

namespace {
void Brightness(TViewForm &form, double step)
{
    TBrightnessTransform transform;
    transform.SetLightnessStep(step);
    form.ApplyImageTransform(transform);
}

void Contrast(TViewForm &form, bool more)
{
    TContrastTransform transform;
    transform.MoreContrast = more;
    form.ApplyImageTransform(transform);
}
} // namespace

void TViewForm::IncreassBrightnessMenuClick() { Brightness(*this, 3.0); }
void TViewForm::DecreaseBrightnessMenuClick() { Brightness(*this, -3.0); }
void TViewForm::IncreaseContrastMenuClick() { Contrast(*this, true); }
void TViewForm::DecreaseContrastMenuClick() { Contrast(*this, false); }

void TViewForm::GammaMenuClick()
{
    QString text = QStringLiteral("1.0");
    if (!InputQuery(QStringLiteral("Gamma"), QStringLiteral("Gamma value (0.1 - 7.0)"), text))
        return;
    TGammaTransform transform;
    // The setter keeps the value within 0.1 to 7.0.
    transform.SetGammaValue(StrToFloat(text));
    ApplyImageTransform(transform);
}

void TViewForm::ConvertToGrayMenuClick() { ApplyPlain<TConvertToGrayTransform>(*this); }

// ---------------------------------------------------------------- format, size

void TViewForm::FormatConversionMenuClick()
{
    TImageFormatTransform transform;
    {
        TFormatConversionForm form(this);
        form.DisableCurrentFormat(ImageScrollBox->Graphic()->ImageFormat());
        if (form.exec() != QDialog::Accepted)
            return;
        transform.TargetFormat = form.SelectedFormat();
        transform.OptimizePalette = form.QuantizeCB->isChecked();
        transform.ErrorDiffusion = form.DitherCB->isChecked();
    }
    ApplyImageTransform(transform);
}

void TViewForm::ResizeMenuClick()
{
    TResizeTransform transform;
    {
        const TDibGraphic &shown = *ImageScrollBox->Graphic();
        TResizeForm form(this);
        form.WidthFld->setText(QString::number(shown.Width()));
        form.HeightFld->setText(QString::number(shown.Height()));
        form.DestFormatCB->setCurrentIndex(int(shown.ImageFormat()));
        if (form.exec() != QDialog::Accepted)
            return;
        transform.Filtered = form.InterpolatedCB->isChecked();
        // Without interpolation the image keeps its format whatever the
        // dialog shows.
        if (transform.Filtered) {
            transform.FilterIndex = uint8_t(form.FilterCB->currentIndex());
            if (form.SelectedFormat() != shown.ImageFormat()) {
                transform.ChangeFormat = true;
                transform.TargetFormat = form.SelectedFormat();
            }
        }
        transform.NewWidth = form.NewWidth();
        transform.NewHeight = form.NewHeight();
    }
    ApplyImageTransform(transform);
}
