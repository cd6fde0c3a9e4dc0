// The viewer's Image menu through the real window on a real folder: what each
// entry shows and stores, its dialogs and questions, undo, failures and the
// progress bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <optional>
#include <random>

#include "image/waitcursor.h"
#include "tests/transforms/reference.h"
#include "tests/viewer/viewertest.h"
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

namespace {

// Fixture for the Image menu tests. Its static helpers build pages from fixed seeds, snapshot
// graphics and compute a transform's result apart from the viewer. Stored reads back what the
// folder holds, so each test can compare what is shown, kept for undo and stored against an
// independent reference.
class ViewerImageTest : public ViewerTest {
protected:
    // The page as the folder holds it now.
    std::unique_ptr<TBitmapGraphic> Stored()
    {
        // The refresh comes before the field is read, so the bytes are those the table holds after
        // a save, not what the row held when it was first read.
        dm->ImageFileTable.Refresh();
        // The field's bytes go through a memory stream into a bitmap graphic, so the result is the
        // stored BMP as a reader sees it.
        TMemoryStream back(dm->ImageFileTableIMAGES->AsBytes());
        auto stored = std::make_unique<TBitmapGraphic>();
        stored->LoadFromStream(back);
        return stored;
    }
    using Image = std::unique_ptr<TDibGraphic>;
    // Tests keep the page as it stood before a command with this, then compare later states, the
    // undo copy and restored pages against it.
    static Image Copy(const TDibGraphic &g)
    {
        auto copy = std::make_unique<TDibGraphic>();
        copy->Assign(&g);
        return copy;
    }
    // The source is const and the result goes to a fresh graphic, so the expected image is
    // computed from the snapshot alone and never from anything the viewer holds.
    static Image Result(TImageTransform &t, const TDibGraphic &source)
    {
        auto dest = std::make_unique<TDibGraphic>();
        t.ApplyOnDest(source, *dest);
        return dest;
    }
    // A generator seeded per call makes the same arguments give the same page every time; the
    // first test passes 11 + format so each format gets pixels of its own.
    static Image RandomPage(int w, int h, TImageFormat format, unsigned seed = 7)
    {
        std::mt19937 rng(seed);
        auto page = std::make_unique<TDibGraphic>();
        RandomImage(*page, w, h, format, rng);
        return page;
    }
    // Random pixels on the format's own default palette, so that a grey
    // page still reads as grey from BMP data.
    static Image DefaultPalettePage(int w, int h, TImageFormat format)
    {
        // A fixed seed keeps these pages the same from run to run.
        std::mt19937 rng(5);
        auto page = std::make_unique<TDibGraphic>();
        page->NewImage(w, h, format, nullptr, 96, 96);
        // RGB pages draw from the full 24-bit range of 0x1000000 colours. Palette pages draw from
        // 2 to the format's bit count, so a 4-bit format gives indices 0 to 15, and rng() %
        // colours keeps every value in range.
        const uint32_t colours = format == ifRgb24 ? 0x1000000u : 1u << ImageFormatBitCount(format);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only RGB pages take a packed colour; the other formats take an index into the
                // palette they were created with.
                if (format == ifRgb24)
                    page->SetPixelRgb(x, y, rng() % colours);
                else
                    page->SetPixelIndex(x, y, rng() % colours);
            }
        return page;
    }
    // The page is written as BMP into memory, so the test can compare the stored field byte for
    // byte without a reader that might drop information.
    static QByteArray BmpData(const TDibGraphic &g)
    {
        TMemoryStream bmp;
        WriteBmp(g, bmp);
        // The QByteArray constructor copies Size() bytes out of the stream's memory, so the result
        // outlives the stream.
        return QByteArray(reinterpret_cast<const char *>(bmp.Memory()), qsizetype(bmp.Size()));
    }
    QObject watch; // ends the modal-dialog watches with the test
};

// A plain function per transform type, so `plain` below can take it as a function pointer and each
// call yields a transform with its default settings.
template <class T> std::unique_ptr<TImageTransform> Make() { return std::make_unique<T>(); }

// One Image menu entry: how it is answered and the transform it must equal.
struct Entry {
    const char *name;
    // A pointer to member, so one table serves whatever viewer a test opens; it is used as
    // v.*e.action.
    QAction *TViewForm::*action;
    // An empty optional leaves the input answers untouched, for entries that ask nothing.
    std::optional<QString> input;          // typed into the input dialog
    // An empty function means no modal watch is set up, for entries without a dialog.
    std::function<void(QWidget *)> dialog; // fills and confirms its dialog
    // It is given the page as shown before the command; only resize looks at it, to decide whether
    // a format change is expected.
    std::function<std::unique_ptr<TImageTransform>(const TDibGraphic &shown)> expected;
};

// The table is rebuilt on each call, and each expected transform is made on demand, so no
// transform object is shared between runs or tests.
std::vector<Entry> Entries()
{
    // The angle is captured by value and the page is ignored, so each rotation entry yields a
    // fresh rotate transform with a fixed angle.
    auto rotate = [](double degrees) {
        return [degrees](const TDibGraphic &) {
            auto t = std::make_unique<TRotateTransform>();
            t->Degrees = degrees;
            return std::unique_ptr<TImageTransform>(std::move(t));
        };
    };
    // Make<T> has no state, so it passes as a function pointer and is wrapped in a lambda of the
    // signature the table needs.
    auto plain = [](std::unique_ptr<TImageTransform> (*make)()) {
        return [make](const TDibGraphic &) { return make(); };
    };
    return {
        {"90", &TViewForm::Rotate90Menu, {}, {}, rotate(90)},
        {"180", &TViewForm::Rotate180Menu, {}, {}, rotate(180)},
        {"270", &TViewForm::Rotate270Menu, {}, {}, rotate(270)},
        {"arbitrary", &TViewForm::RotateArbitraryMenu, QStringLiteral("-30.5"), {}, rotate(-30.5)},
        {"flip horizontal", &TViewForm::FlipHorizontalMenu, {}, {}, plain(Make<TFlipHorizontalTransform>)},
        {"flip vertical", &TViewForm::FlipVerticalMenu, {}, {}, plain(Make<TFlipVerticalTransform>)},
        {"negative", &TViewForm::NegativeMenu, {}, {}, plain(Make<TNegativeTransform>)},
        {"crop",
         &TViewForm::CropMenu,
         {},
         [](QWidget *w) {
             // A failed ASSERT returns from this lambda only, so the test is marked failed without
             // OK being clicked on a widget that is not the crop form.
             auto *form = dynamic_cast<TCropForm *>(w);
             ASSERT_NE(form, nullptr);
             // These four cuts match CutLeft, CutTop, CutRight and CutBottom in the expected
             // transform below, field for field.
             form->LeftFld->setText(QStringLiteral("3"));
             form->TopFld->setText(QStringLiteral("2"));
             form->RightFld->setText(QStringLiteral("5"));
             form->BottomFld->setText(QStringLiteral("1"));
             form->OkBtn->click();
         },
         [](const TDibGraphic &) {
             auto t = std::make_unique<TCropTransform>();
             t->CutLeft = 3;
             t->CutTop = 2;
             t->CutRight = 5;
             t->CutBottom = 1;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"sharpen", &TViewForm::SharpenMenu, {}, {}, plain(Make<TSharpenTransform>)},
        {"smooth", &TViewForm::SmoothMenu, {}, {}, plain(Make<TSmoothTransform>)},
        {"brighter",
         &TViewForm::IncreaseBrightnessMenu,
         {},
         {},
         [](const TDibGraphic &) {
             auto t = std::make_unique<TBrightnessTransform>();
             // The brighter entry must equal a step of +3.0 and the darker one a step of -3.0.
             t->SetLightnessStep(3.0);
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"darker",
         &TViewForm::DecreaseBrightnessMenu,
         {},
         {},
         [](const TDibGraphic &) {
             auto t = std::make_unique<TBrightnessTransform>();
             t->SetLightnessStep(-3.0);
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"more contrast",
         &TViewForm::IncreaseContrastMenu,
         {},
         {},
         [](const TDibGraphic &) {
             auto t = std::make_unique<TContrastTransform>();
             t->MoreContrast = true;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"less contrast",
         &TViewForm::DecreaseContrastMenu,
         {},
         {},
         [](const TDibGraphic &) {
             auto t = std::make_unique<TContrastTransform>();
             t->MoreContrast = false;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"edges", &TViewForm::EdgeDetectionMenu, {}, {}, plain(Make<TEdgeTransform>)},
        {"emboss", &TViewForm::EmbossMenu, {}, {}, plain(Make<TEmbossTransform>)},
        {"gamma",
         &TViewForm::GammaMenu,
         QStringLiteral("2.5"),
         {},
         [](const TDibGraphic &) {
             auto t = std::make_unique<TGammaTransform>();
             // The same 2.5 the entry types into the input dialog.
             t->SetGammaValue(2.5);
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"gray", &TViewForm::ConvertToGrayMenu, {}, {}, plain(Make<TConvertToGrayTransform>)},
        {"format",
         &TViewForm::FormatConversionMenu,
         {},
         [](QWidget *w) {
             auto *form = dynamic_cast<TFormatConversionForm *>(w);
             ASSERT_NE(form, nullptr);
             // Sixteen colours, palette optimisation on and dithering off; the expected transform
             // sets TargetFormat, OptimizePalette and ErrorDiffusion to match.
             form->Color16RB->setChecked(true);
             form->QuantizeCB->setChecked(true);
             form->DitherCB->setChecked(false);
             form->OkBtn->click();
         },
         [](const TDibGraphic &) {
             auto t = std::make_unique<TImageFormatTransform>();
             t->TargetFormat = ifColor16;
             t->OptimizePalette = true;
             t->ErrorDiffusion = false;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"resize",
         &TViewForm::ResizeMenu,
         {},
         [](QWidget *w) {
             auto *form = dynamic_cast<TResizeForm *>(w);
             ASSERT_NE(form, nullptr);
             form->WidthFld->setText(QStringLiteral("20"));
             form->HeightFld->setText(QStringLiteral("31"));
             // click() also emits clicked, which setChecked would not, so any handling the form
             // attaches to the click runs as it would for a user.
             if (!form->InterpolatedCB->isChecked())
                 form->InterpolatedCB->click();
             form->FilterCB->setCurrentIndex(4);
             // The combo index is set to the value of ifColor256, which relies on the list holding
             // formats in their enum order; the resize-dialog test checks the same order from the
             // other side.
             form->DestFormatCB->setCurrentIndex(ifColor256);
             form->OkBtn->click();
         },
         [](const TDibGraphic &shown) {
             auto t = std::make_unique<TResizeTransform>();
             t->NewWidth = 20;
             t->NewHeight = 31;
             t->Filtered = true;
             t->FilterIndex = 4;
             // For the three formats of the first test this is true on the RGB and black-and-white
             // pages and false on the 256-colour one, where no conversion is asked for.
             t->ChangeFormat = shown.ImageFormat() != ifColor256;
             t->TargetFormat = ifColor256;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
    };
}

// Every entry shows its transform's result, Undo brings the page back
// exactly, and Save stores the result as BMP data that reads back the same.
TEST_F(ViewerImageTest, EveryEntryShowsUndoesAndStoresItsTransform)
{
    // Each format gets its own page and viewer, cleaned up at the end of the pass.
    for (const TImageFormat format : {ifRgb24, ifBlackWhite, ifColor256}) {
        TViewForm &v = EditPage(*RandomPage(37, 23, format, 11 + format));
        // The reference is what the viewer shows after reading the page back, not the generated
        // page, so any change from storing it does not count against a transform.
        const Image before = Copy(Shown());
        for (const Entry &e : Entries()) {
            SCOPED_TRACE(std::string(e.name) + ", format " + std::to_string(int(format)));
            // The expected image is built once from the snapshot and serves both the first run and
            // the run before saving.
            const Image expected = Result(*e.expected(*before), *before);
            // Answers and modal watches must be in place before trigger, because a modal dialog
            // blocks until it is closed. Idle comes first, as elsewhere in these tests, so the
            // actions' enabled state follows the table before one is used.
            auto run = [&] {
                if (e.input)
                    boxes.inputAnswers = {*e.input};
                if (e.dialog)
                    WhenModal(&watch, e.dialog);
                Idle();
                (v.*e.action)->trigger();
            };
            run();
            // The message is built only when the check fails, that is when boxes holds something,
            // so front() is then safe and shows the first box's text.
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
            EXPECT_TRUE(SameImage(*expected, Shown()));
            // The undo copy must be the page from before the command, equal pixel for pixel.
            EXPECT_TRUE(SameImage(*before, *v.UndoGraphic));
            // The size labels must show the new dimensions, which differ from 37 by 23 for
            // rotation, crop and resize.
            EXPECT_EQ(v.XLbl->text().toInt(), expected->Width());
            EXPECT_EQ(v.YLbl->text().toInt(), expected->Height());
            EXPECT_TRUE(v.ProgressBar->isHidden());

            // Undo restores the page exactly, which the next check confirms.
            v.UndoMenuClick();
            EXPECT_TRUE(SameImage(*before, Shown()));

            // The command runs a second time, with answers and watch set anew, so there is a
            // result to save.
            run();
            v.SaveMenuClick();
            // Browse state after the save means the edit was posted and not left pending.
            EXPECT_EQ(dm->ImageFileTable.State(), dsBrowse);
            // BMP data keeps no grey tag: compare what is stored byte for byte.
            EXPECT_EQ(dm->ImageFileTableIMAGES->AsBytes(), BmpData(*expected));
            const Image stored = Stored(); // refreshes the row, which shows it again
            EXPECT_TRUE(SameImage(*stored, Shown()));

            // Back to the page as it was, for the next entry.
            v.wwDBNavigator1->BtnClick(nbEdit);
            v.ImageScrollBox->AssignGraphic(before.get());
            v.UndoGraphic->FreeImage();
        }
        // The edit is cancelled before the viewer goes, and the row is deleted after, so the next
        // format starts on a new page.
        dm->ImageFileTable.Cancel();
        viewer.reset();
        dm->ImageFileTable.Delete();
    }
}

// While the table is browsed, every entry is disabled and triggering it does nothing; after Insert
// they are all on again, along with their submenus.
TEST_F(ViewerImageTest, EntriesAreOffWhileBrowsing)
{
    TViewForm &v = EditPage(*RandomPage(20, 10, ifRgb24));
    dm->ImageFileTable.Cancel();
    Idle();
    const Image before = Copy(Shown());
    for (const Entry &e : Entries()) {
        SCOPED_TRACE(e.name);
        // QAction::trigger does nothing on a disabled action, so the trigger that follows also
        // checks that the state cannot be bypassed from code.
        EXPECT_FALSE((v.*e.action)->isEnabled());
        (v.*e.action)->trigger();
    }
    // No entry reached its input dialog.
    EXPECT_TRUE(boxes.inputs.empty());
    EXPECT_TRUE(SameImage(*before, Shown()));
    EXPECT_TRUE(v.UndoGraphic->Empty());

    // Inserting puts the table back into an editing state; Idle lets the actions catch up before
    // they are checked.
    v.wwDBNavigator1->BtnClick(nbInsert);
    Idle();
    for (const Entry &e : Entries())
        EXPECT_TRUE((v.*e.action)->isEnabled()) << e.name;
    for (QMenu *m : {v.RotateMenu, v.FlipMenu, v.BrightnessMenu, v.ContrastMenu})
        EXPECT_TRUE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
    dm->ImageFileTable.Cancel();
}

// Undo keeps one level: after two commands it brings back the result of the first, and then it is
// disabled.
TEST_F(ViewerImageTest, TwoRotationsThenUndoLeaveTheFirst)
{
    TViewForm &v = EditPage(*RandomPage(40, 30, ifRgb24));
    v.Rotate90MenuClick();
    const Image first = Copy(Shown());
    // Rotating the 40 by 30 page by 90 degrees swaps the sides, so the width becomes 30.
    EXPECT_EQ(first->Width(), 30);
    boxes.inputAnswers = {QStringLiteral("45")};
    v.RotateArbitraryMenu->trigger();
    ASSERT_EQ(boxes.inputs.size(), 1u);
    EXPECT_EQ(boxes.inputs[0].caption, QStringLiteral("Rotate"));
    EXPECT_EQ(boxes.inputs[0].prompt, QStringLiteral("Rotation Angle"));
    // The recorded text is what the dialog offers; the gamma test shows 1.0 offered against an
    // answer of 10. Here the offer is also 45.
    EXPECT_EQ(boxes.inputs[0].text, QStringLiteral("45"));
    EXPECT_FALSE(SameImage(*first, Shown()));

    Idle();
    ASSERT_TRUE(v.UndoMenu->isEnabled());
    v.UndoMenu->trigger();
    EXPECT_TRUE(SameImage(*first, Shown()));
    Idle();
    // After one undo there is nothing left to undo.
    EXPECT_FALSE(v.UndoMenu->isEnabled());
    dm->ImageFileTable.Cancel();
}

// Typed texts that are not numbers: the standard conversion error, and both
// the page and the undo copy stay as they were. Cancel says nothing.
TEST_F(ViewerImageTest, TextThatIsNotANumberChangesNothing)
{
    TViewForm &v = EditPage(*RandomPage(30, 20, ifRgb24));
    const Image page = Copy(Shown()); // as read back from the folder
    // The negative makes the undo copy hold the page and the shown image differ from it, so a
    // failed command that touched either would show.
    v.NegativeMenuClick();
    const Image shown = Copy(Shown());

    struct Case {
        const char *name;
        QAction *TViewForm::*action;
        std::optional<QString> input;
        std::function<void(QWidget *)> dialog;
        QString error; // empty: no box at all
    };
    const Case cases[] = {
        {"arbitrary abc",
         &TViewForm::RotateArbitraryMenu,
         QStringLiteral("abc"),
         {},
         QStringLiteral("'abc' is not a valid floating point value")},
        {"arbitrary with a unit",
         &TViewForm::RotateArbitraryMenu,
         QStringLiteral("45 degrees"),
         {},
         QStringLiteral("'45 degrees' is not a valid floating point value")},
        {"arbitrary cancelled", &TViewForm::RotateArbitraryMenu, std::nullopt, {}, {}},
        {"gamma empty", &TViewForm::GammaMenu, QString(), {}, QStringLiteral("'' is not a valid floating point value")},
        {"gamma cancelled", &TViewForm::GammaMenu, std::nullopt, {}, {}},
        {"crop 2.5",
         &TViewForm::CropMenu,
         {},
         [](QWidget *w) {
             // A static cast is used here, unlike the dynamic casts in the entry table, so these
             // lambdas rely on the watch seeing the right form.
             static_cast<TCropForm *>(w)->TopFld->setText(QStringLiteral("2.5"));
             static_cast<TCropForm *>(w)->OkBtn->click();
         },
         QStringLiteral("'2.5' is not a valid integer value")},
        {"resize width x",
         &TViewForm::ResizeMenu,
         {},
         [](QWidget *w) {
             static_cast<TResizeForm *>(w)->WidthFld->setText(QStringLiteral("x"));
             static_cast<TResizeForm *>(w)->OkBtn->click();
         },
         QStringLiteral("'x' is not a valid integer value")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        // A nullopt answer is used for the cases named cancelled, so they expect no box at all.
        boxes.inputAnswers = {c.input};
        if (c.dialog)
            WhenModal(&watch, c.dialog);
        Idle();
        (v.*c.action)->trigger();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].type, mtError);
            EXPECT_EQ(boxes.boxes[0].text, c.error);
        }
        // After every case the negative is still shown and the undo copy still holds the page from
        // before it.
        EXPECT_TRUE(SameImage(*shown, Shown()));
        EXPECT_TRUE(SameImage(*page, *v.UndoGraphic));
    }
    dm->ImageFileTable.Cancel();
}

// A gamma of 10, above the 0.1 to 7.0 range the prompt gives, is applied as 7.
TEST_F(ViewerImageTest, GammaAboveTheRangeAppliesSeven)
{
    TViewForm &v = EditPage(*RandomPage(30, 20, ifColor256));
    const Image before = Copy(Shown());
    boxes.inputAnswers = {QStringLiteral("10")};
    Idle();
    v.GammaMenu->trigger();
    ASSERT_EQ(boxes.inputs.size(), 1u);
    EXPECT_EQ(boxes.inputs[0].caption, QStringLiteral("Gamma"));
    EXPECT_EQ(boxes.inputs[0].prompt, QStringLiteral("Gamma value (0.1 - 7.0)"));
    // The dialog offers 1.0 whatever is typed afterwards.
    EXPECT_EQ(boxes.inputs[0].text, QStringLiteral("1.0"));
    TGammaTransform seven;
    seven.SetGammaValue(7.0);
    EXPECT_TRUE(SameImage(*Result(seven, *before), Shown()));
    dm->ImageFileTable.Cancel();
}

// Closing the crop, resize or format dialog otherwise than with OK changes
// nothing, not even the undo copy of the command before.
TEST_F(ViewerImageTest, CancelledDialogsChangeNothing)
{
    TViewForm &v = EditPage(*RandomPage(30, 20, ifRgb24));
    const Image page = Copy(Shown()); // as read back from the folder
    // The flip gives an undo copy to guard and a shown image that differs from it.
    v.FlipVerticalMenuClick();
    const Image flipped = Copy(Shown());
    struct Case {
        const char *name;
        QAction *TViewForm::*action;
        std::function<void(QWidget *)> close;
    };
    const Case cases[] = {
        {"crop cancel", &TViewForm::CropMenu, [](QWidget *w) { static_cast<TCropForm *>(w)->BitBtn1->click(); }},
        {"crop closed", &TViewForm::CropMenu, [](QWidget *w) { w->close(); }},
        {"resize cancel", &TViewForm::ResizeMenu,
         [](QWidget *w) {
             auto *form = static_cast<TResizeForm *>(w);
             // A width is typed before Cancel, so a cancel that kept the values would resize the
             // page.
             form->WidthFld->setText(QStringLiteral("5"));
             form->CancelBtn->click();
         }},
        {"resize closed", &TViewForm::ResizeMenu, [](QWidget *w) { w->close(); }},
        {"format cancel", &TViewForm::FormatConversionMenu,
         [](QWidget *w) {
             auto *form = static_cast<TFormatConversionForm *>(w);
             form->BlackWhiteRB->setChecked(true);
             form->BitBtn1->click();
         }},
        {"format closed", &TViewForm::FormatConversionMenu, [](QWidget *w) { w->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag proves the dialog actually came up, so a case cannot pass just because no
        // dialog opened.
        bool shownUp = false;
        WhenModal(&watch, [&](QWidget *w) {
            shownUp = true;
            c.close(w);
        });
        Idle();
        (v.*c.action)->trigger();
        EXPECT_TRUE(shownUp);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_TRUE(SameImage(*flipped, Shown()));
        EXPECT_TRUE(SameImage(*page, *v.UndoGraphic));
    }
    dm->ImageFileTable.Cancel();
}

// The resize dialog comes up with the page's size and format; without
// interpolation the page keeps its format whatever the dialog shows.
TEST_F(ViewerImageTest, ResizeDialogFilledFromThePage)
{
    for (const TImageFormat format : {ifBlackWhite, ifGray16, ifRgb24}) {
        SCOPED_TRACE(int(format));
        // Pages on the default palette keep their format as shown, so the dialog sees the exact
        // format being tested.
        const Image page = DefaultPalettePage(33, 21, format);
        TViewForm &v = EditPage(*page);
        // Shown as a scan or paste would be: BMP data keeps no grey tag.
        v.ImageScrollBox->AssignGraphic(page.get());
        const Image before = Copy(Shown());
        QString width, height;
        int destFormat = -1;
        WhenModal(&watch, [&](QWidget *w) {
            auto *form = static_cast<TResizeForm *>(w);
            width = form->WidthFld->text();
            height = form->HeightFld->text();
            destFormat = form->DestFormatCB->currentIndex();
            form->WidthFld->setText(QStringLiteral("17"));
            form->HeightFld->setText(QStringLiteral("40"));
            if (form->InterpolatedCB->isChecked())
                form->InterpolatedCB->click();
            // The dialog is given a format other than the page's, so the checks below can prove
            // that without interpolation the choice is ignored.
            form->DestFormatCB->setCurrentIndex(format == ifRgb24 ? ifBlackWhite : ifRgb24);
            form->OkBtn->click();
        });
        Idle();
        v.ResizeMenu->trigger();
        EXPECT_EQ(width, QStringLiteral("33"));
        EXPECT_EQ(height, QStringLiteral("21"));
        // The combo's index equals the page's format value.
        EXPECT_EQ(destFormat, int(format));
        // The reference sets only size and no filter, and no format change, for comparison with
        // what the viewer shows.
        TResizeTransform plain;
        plain.Filtered = false;
        plain.NewWidth = 17;
        plain.NewHeight = 40;
        EXPECT_EQ(Shown().ImageFormat(), format);
        EXPECT_TRUE(SameImage(*Result(plain, *before), Shown()));
        dm->ImageFileTable.Cancel();
        viewer.reset();
        dm->ImageFileTable.Delete();
    }
}

// For each format the dialog comes up with exactly that format's button disabled and the other
// five enabled.
TEST_F(ViewerImageTest, FormatDialogDisablesTheCurrentFormat)
{
    for (const TImageFormat format : kAllFormats) {
        SCOPED_TRACE(int(format));
        const Image page = DefaultPalettePage(16, 8, format);
        TViewForm &v = EditPage(*page);
        // Shown as a scan or paste would be: BMP data keeps no grey tag.
        v.ImageScrollBox->AssignGraphic(page.get());
        ASSERT_EQ(Shown().ImageFormat(), format);
        std::vector<bool> enabled;
        WhenModal(&watch, [&](QWidget *w) {
            auto *form = static_cast<TFormatConversionForm *>(w);
            // The buttons are read in format order, so position f stands for the format with value
            // f.
            for (QRadioButton *b : {form->BlackWhiteRB, form->Gray16RB, form->Gray256RB, form->Color16RB,
                                    form->Color256RB, form->TrueColorRB})
                enabled.push_back(b->isEnabled());
            form->BitBtn1->click();
        });
        Idle();
        v.FormatConversionMenu->trigger();
        ASSERT_EQ(enabled.size(), 6u);
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(enabled[f], f != int(format)) << "button " << f;
        dm->ImageFileTable.Cancel();
        viewer.reset();
        dm->ImageFileTable.Delete();
    }
}

// A transform that fails reports in the standard error box; the view shows
// what the page holds now, and Undo brings back the page from before.
TEST_F(ViewerImageTest, FailedTransformIsReportedAndUndone)
{
    // A width of 1 with interpolation makes the resize fail with "Destination graphic too small".
    TViewForm &v = EditPage(*RandomPage(30, 20, ifRgb24));
    const Image page = Copy(Shown()); // as read back from the folder
    WhenModal(&watch, [](QWidget *w) {
        auto *form = static_cast<TResizeForm *>(w);
        form->WidthFld->setText(QStringLiteral("1"));
        if (!form->InterpolatedCB->isChecked())
            form->InterpolatedCB->click();
        form->OkBtn->click();
    });
    Idle();
    v.ResizeMenu->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, mtError);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Destination graphic too small"));
    EXPECT_TRUE(SameImage(*page, *v.UndoGraphic));
    // Whatever the page holds after the failure, the size label matches what is shown.
    EXPECT_EQ(v.XLbl->text().toInt(), Shown().Width());
    Idle();
    // Undo stays available after a failure and brings back the page from before the command.
    ASSERT_TRUE(v.UndoMenu->isEnabled());
    v.UndoMenu->trigger();
    EXPECT_TRUE(SameImage(*page, Shown()));
    dm->ImageFileTable.Cancel();
}

// While a transform runs the bar is painted with its progress, the wait cursor
// on; at the end the bar is gone and the wait over.
TEST_F(ViewerImageTest, ProgressBarAndWaitCursorFollowTheTransform)
{
    // A 300 by 200 page gives the rotation enough work to paint its progress several times; the
    // window must be shown and exposed for paints to happen at all.
    TViewForm &v = EditPage(*RandomPage(300, 200, ifRgb24));
    v.resize(800, 600);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // The filter records each paint's progress value and geometry, and whether the wait cursor was
    // on at that moment. It returns false, so every paint goes ahead as usual.
    struct PaintWatch : QObject {
        std::vector<int> values;
        std::vector<QRect> places;
        bool waiting = true;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                values.push_back(static_cast<QProgressBar *>(o)->value());
                places.push_back(static_cast<QWidget *>(o)->geometry());
                // Once a paint happens with the wait depth at zero, waiting stays false for good.
                waiting = waiting && WaitDepth() > 0;
            }
            return false;
        }
    } paints;
    v.ProgressBar->installEventFilter(&paints);
    Idle();
    v.Rotate90Menu->trigger();
    v.ProgressBar->removeEventFilter(&paints);
    // There are at least three paints, starting below 10 and ending above 90, with values that
    // never go down.
    ASSERT_GE(paints.values.size(), 3u);
    EXPECT_LT(paints.values.front(), 10);
    EXPECT_GT(paints.values.back(), 90);
    EXPECT_TRUE(std::is_sorted(paints.values.begin(), paints.values.end()));
    EXPECT_TRUE(paints.waiting);
    // Painted where the panel's layout puts it, not at a default place.
    const QRect navigator = v.wwDBNavigator1->geometry();
    for (const QRect &place : paints.places) {
        EXPECT_EQ(place.width(), 87);
        // QRect::right() is left + width - 1, so adding 1 gives the first column after the bar.
        // With the bar at x 100, for example, right() is 186, and with a spacing of 6 the
        // navigator must start at 193.
        EXPECT_EQ(place.right() + 1 + v.Panel1->layout()->spacing(), navigator.left());
    }
    EXPECT_TRUE(v.ProgressBar->isHidden());
    EXPECT_EQ(WaitDepth(), 0);
    // The 300 by 200 page rotated by 90 degrees is 200 wide.
    EXPECT_EQ(Shown().Width(), 200);
    dm->ImageFileTable.Cancel();
}

} // namespace
