// Page cleaning in the page viewer: Straighten and Turn upright with Undo,
// the scan-time choices kept per user, and a scan through SANE's test
// backend with the choices off and on.
//
// With BORVANE_CLEAN_SCREENSHOTS set to a folder, the settings window and a
// page before and after Straighten are also saved there as PNG files
// (docs/screenshots/make-clean-screenshots.sh runs this under Xvfb).
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>


#include "scan/pagecleaning.h"
#include "scan/scanner.h"
#include "tests/clean/cleantest.h"
#include "tests/clean/pagemaker.h"
#include "tests/viewer/viewertest.h"
#include "transforms/rotate.h"
#include "transforms/skew.h"
#include "viewer/scansettingsform.h"

namespace {

// Resolution for both drawing the text and storing the page: a 1240 by 1754 pixel sheet at 150
// dots per inch is about 8.27 by 11.69 inches.
constexpr int kDpi = 150;

// Saves a PNG only when the folder variable is set, so ordinary runs write nothing; processEvents
// first lets pending repaints land before grab() copies the widget.
void Screenshot(QWidget &w, const char *name)
{
    const QString folder = qEnvironmentVariable("BORVANE_CLEAN_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    w.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name));
}

class ViewerCleanTest : public ViewerTest {
protected:
    // Test mode must be on before clear(), so the clear hits the test location; clearing before
    // the base SetUp means the viewer starts with no kept cleaning choices.
    void SetUp() override
    {
        // The user's own settings stay untouched.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        ViewerTest::SetUp();
    }
    // Cleared again so choices written here do not reach the next test.
    void TearDown() override
    {
        QSettings().clear();
        ViewerTest::TearDown();
    }
};

// Draws text at the given angle on a blank sheet and converts it to a page in the requested
// format, so a known skew goes in.
std::unique_ptr<TDibGraphic> TextPage(TScript script, double degrees, TImageFormat format)
{
    QImage sheet = Sheet(1240, 1754);
    DrawText(sheet, kDpi, script, degrees);
    return ToPage(sheet, format, kDpi);
}

// Text drawn at -3.2 degrees must come out within 0.1 degrees of level, with the same size, format
// and palette, no message box, and Undo must give back the exact pixels.
TEST_F(ViewerCleanTest, StraightenThenUndo)
{
    const auto crooked = TextPage(TScript::Thai, -3.2, ifGray256);
    TViewForm &v = EditPage(*crooked);
    v.showMaximized();
    v.ActualSizeMenu->trigger();
    Screenshot(v, "viewer-before-straighten.png");
    ASSERT_TRUE(v.StraightenMenu->isEnabled());
    // The stored grey page comes back as 256 colours with a grey palette.
    TDibGraphic before;
    // Copied before Straighten changes the shown page, so Undo has something independent to
    // compare against.
    before.Assign(&Shown());
    v.StraightenMenu->trigger();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Shown().Width(), crooked->Width());
    EXPECT_EQ(Shown().Height(), crooked->Height());
    EXPECT_EQ(Shown().ImageFormat(), before.ImageFormat());
    // Compares the whole TMaxLogPalette byte for byte, not just the used entries.
    EXPECT_EQ(0, std::memcmp(&Shown().LogPalette(), &before.LogPalette(), sizeof(TMaxLogPalette)));
    EXPECT_NEAR(MeasureSkew(Shown()).Degrees, 0, 0.1);
    Screenshot(v, "viewer-after-straighten.png");
    // Lets the viewer refresh its menu states before Undo is checked.
    Idle();
    ASSERT_TRUE(v.UndoMenu->isEnabled());
    v.UndoMenu->trigger();
    EXPECT_TRUE(SamePixels(Shown(), before));
    // Drops the unposted edit so the page record is not saved.
    dm->ImageFileTable.Cancel();
}

// A page turned by 270 degrees must be turned back to the exact upright pixels, and Undo must
// restore the sideways ones.
TEST_F(ViewerCleanTest, TurnUprightThenUndo)
{
    const auto upright = TextPage(TScript::English, 0, ifBlackWhite);
    TRotateTransform turn;
    turn.Degrees = 270;
    TDibGraphic sideways;
    turn.ApplyOnDest(*upright, sideways);
    TViewForm &v = EditPage(sideways);
    v.TurnUprightMenu->trigger();
    EXPECT_TRUE(SamePixels(Shown(), *upright));
    Idle();
    v.UndoMenu->trigger();
    EXPECT_TRUE(SamePixels(Shown(), sideways));
    dm->ImageFileTable.Cancel();
}

// While the page is only browsed, the two cleaning entries stay off and only the settings entry
// works; pressing the navigator's edit button turns them on.
TEST_F(ViewerCleanTest, EntriesNeedAPageInEditing)
{
    AddPage(1);
    TViewForm &v = Open();
    Idle();
    EXPECT_FALSE(v.StraightenMenu->isEnabled());
    EXPECT_FALSE(v.TurnUprightMenu->isEnabled());
    EXPECT_TRUE(v.ScanSettingsMenu->isEnabled());
    v.wwDBNavigator1->BtnClick(nbEdit);
    Idle();
    EXPECT_TRUE(v.StraightenMenu->isEnabled());
    EXPECT_TRUE(v.TurnUprightMenu->isEnabled());
    dm->ImageFileTable.Cancel();
}

// Runs the settings window, lets `act` change it, then OK or Cancel.
void WithSettingsForm(TViewForm &v, const std::function<void(TScanSettingsForm &)> &act, bool ok)
{
    // The timer fires from the event loop once it runs, which lets the lambda find and drive the
    // window that the trigger below shows.
    QTimer::singleShot(0, [&] {
        TScanSettingsForm *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<TScanSettingsForm *>(w); f && f->isVisible())
                form = f;
        // Without a form the test records a failure and closes any modal window so the run cannot
        // hang waiting on it.
        if (!form) {
            ADD_FAILURE() << "the scan settings window is not shown";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        act(*form);
        // OK is expected to store the choices and Cancel to leave them; the test below checks
        // both.
        ok ? form->accept() : form->reject();
    });
    v.ScanSettingsMenu->trigger();
}

// Choices made and accepted in the window are written to the user's settings; a cancelled change
// leaves them as they were and the window reopens with them.
TEST_F(ViewerCleanTest, ScanSettingsAreKeptForTheUser)
{
    TViewForm &v = Open();
    bool shown = false;
    WithSettingsForm(
        v,
        [&](TScanSettingsForm &f) {
            // Everything off at first, the threshold only with leaving out.
            EXPECT_EQ(f.Cleaning(), TPageCleaning{});
            EXPECT_FALSE(f.ThresholdEdit->isEnabled());
            // The three check box labels are compared exactly as the window shows them.
            EXPECT_EQ(f.StraightenCB->text(), QStringLiteral("จัดเอกสารให้ตรง"));
            EXPECT_EQ(f.UprightCB->text(), QStringLiteral("หมุนเอกสารให้ตั้งตรง"));
            EXPECT_EQ(f.LeaveOutBlankCB->text(), QStringLiteral("ไม่เก็บเอกสารแผ่นว่าง"));
            f.StraightenCB->setChecked(true);
            f.LeaveOutBlankCB->setChecked(true);
            EXPECT_TRUE(f.ThresholdEdit->isEnabled());
            f.ThresholdEdit->setValue(5);
            // Shown so the grab has a painted window to copy.
            f.show();
            Screenshot(f, "scan-settings.png");
            // Proves the lambda ran; otherwise the reads below would check defaults.
            shown = true;
        },
        true);
    ASSERT_TRUE(shown);
    QSettings settings;
    // Field order follows the boxes set above: Straighten on, upright off, leave out blank on,
    // threshold 5.
    EXPECT_EQ(ReadPageCleaning(settings), (TPageCleaning{true, false, true, 5}));

    // Cancel keeps what was kept; the window opens with it.
    WithSettingsForm(
        v,
        [&](TScanSettingsForm &f) {
            EXPECT_EQ(f.Cleaning(), (TPageCleaning{true, false, true, 5}));
            f.UprightCB->setChecked(true);
        },
        false);
    EXPECT_EQ(ReadPageCleaning(settings), (TPageCleaning{true, false, true, 5}));
}

// One scan through SANE's test backend: the picture it delivers, the cleaning written beforehand,
// whether a page should end up shown, and the one message expected.
struct ScanCase {
    // Also used as the gtest case name.
    const char *name;
    const char *picture;
    TPageCleaning cleaning;
    bool shown;
    const char *message; // nullptr: no message
};

class ViewerScanCleaning : public ViewerCleanTest, public ::testing::WithParamInterface<ScanCase> {};

// Each case writes its cleaning to the settings before opening the page, so the scan reads it;
// afterwards the viewer is enabled again and holds no cleaner.
TEST_P(ViewerScanCleaning, ShowsKeptPagesAndSaysWhatWasLeftOut)
{
    const ScanCase &c = GetParam();
    SanePicture(c.picture);
    QSettings settings;
    WritePageCleaning(settings, c.cleaning);
    TViewForm &v = OpenNewPageToScan();
    v.ScanMenuClick();
    EXPECT_TRUE(v.isEnabled());
    EXPECT_EQ(!Shown().Empty(), c.shown);
    if (c.message) {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8(c.message));
    } else {
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // The cleaner exists only for the length of a scan.
    EXPECT_EQ(v.ScanCleaner, nullptr);
    dm->ImageFileTable.Cancel();
}

// A white page is kept with nothing chosen or with only Straighten; with leaving out on it is
// dropped and the counts say 0 kept, 1 left out; a grid counts as content and is kept, 1 kept, 0
// left out. The two counts are separated by a carriage return.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerScanCleaning,
    ::testing::Values(ScanCase{"NothingChosen", "Solid white", {}, true, nullptr},
                      ScanCase{"BlankLeftOut", "Solid white", {false, false, true, 2.0}, false,
                               "Scan เอกสารได้ 0 แผ่น\rข้ามแผ่นว่าง 1 แผ่น"},
                      ScanCase{"ContentKept", "Grid", {true, false, true, 2.0}, true,
                               "Scan เอกสารได้ 1 แผ่น\rข้ามแผ่นว่าง 0 แผ่น"},
                      ScanCase{"StraightenOnly", "Solid white", {true, false, false, 2.0}, true, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
