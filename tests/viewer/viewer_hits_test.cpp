// The words of a search marked on the viewer's page as the page is changed,
// a page whose image changed since it was read, and reading a page on
// request through the OCR engine.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "formats/pageimage.h"
#include "store/pagetext.h"
#include "store/sqlrows.h"
#include "tests/support/textimage.h"
#include "tests/viewer/viewertest.h"
#include "viewer/pagetextform.h"

namespace {

// Gray level of the word's ink; every other pixel of the page is 255.
constexpr uint32_t kInk = 60;
// The 40 by 12 box at (20,10), which is both where the word is inked and the box stored for it.
const QRect kWord(20, 10, 40, 12);

class ViewerHitsTest : public ViewerTest {
protected:
    // A page with one word inked at kWord, stored with its text read.
    void AddReadPage(const QString &imageSum = QString())
    {
        TDibGraphic page;
        // 120 by 80 in 8-bit gray at 96 dpi.
        page.NewImage(120, 80, ifGray256, nullptr, 96, 96);
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x)
                page.SetPixelIndex(x, y, kWord.contains(x, y) ? kInk : 255);
        StorePage(page);
        TOcrResult read;
        read.Text = QStringLiteral("กรุงเทพ");
        read.Words = {{QStringLiteral("กรุงเทพ"), kWord, 90}};
        read.Engine = QStringLiteral("test");
        read.Languages = QStringLiteral("tha");
        // An empty imageSum means the sum of the bytes just stored, so the text counts as read
        // from this image. Any other sum ties the text to different bytes.
        const QString sum = imageSum.isEmpty() ? PageImageSum(dm->ImageFileTableIMAGES->AsBytes()) : imageSum;
        // An ASSERT in this void helper only returns from the helper, and the calling test carries
        // on.
        ASSERT_TRUE(StorePageText(dm->dbTambra, DocNo(), PageNo(), QStringLiteral("test"), sum, read));
    }
    int DocNo() { return int(dm->ImageFileTableDOCNO->AsInteger()); }
    int PageNo() { return int(dm->ImageFileTablePAGENO->AsInteger()); }
    const std::vector<QRect> &Marks() { return viewer->ImageScrollBox->MarkedBoxes(); }
    // True when every pixel in box has the ink colour. kInk * 0x010101 puts 60 in each of red,
    // green and blue, giving 0x3C3C3C.
    bool OnInk(const QRect &box)
    {
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (Shown().GetPixelRgb(x, y) != kInk * 0x010101u)
                    return false;
        return true;
    }
};

// Flips, right-angle turns and sharpening move the marks with the image; an arbitrary angle or a
// paste drops them. Undo brings back both the image and the mark.
TEST_F(ViewerHitsTest, MarksFollowThePageOrGoWhenTheyCannot)
{
    struct Case {
        const char *what;
        std::function<void(TViewForm &, BoxRecorder &)> change;
        bool kept;
    } cases[] = {
        {"flip horizontal", [](TViewForm &v, BoxRecorder &) { v.FlipHorizontalMenu->trigger(); }, true},
        {"rotate 270", [](TViewForm &v, BoxRecorder &) { v.Rotate270Menu->trigger(); }, true},
        {"sharpen", [](TViewForm &v, BoxRecorder &) { v.SharpenMenu->trigger(); }, true},
        {"arbitrary angle",
         [](TViewForm &v, BoxRecorder &b) {
             b.inputAnswers = {QStringLiteral("30")};
             v.RotateArbitraryMenu->trigger();
         },
         false},
        {"paste",
         [](TViewForm &v, BoxRecorder &) {
             QImage other(50, 50, QImage::Format_RGB32);
             other.fill(Qt::white);
             QGuiApplication::clipboard()->setImage(other);
             bool done = false;
             // The idle pass is called directly so that Paste is enabled before it is triggered.
             v.ApplicationIdle(done);
             v.PasteMenu->trigger();
             EXPECT_EQ(v.ImageScrollBox->Graphic()->Width(), 50);
         },
         false},
    };
    AddReadPage();
    TViewForm &v = Open();
    v.SetSearch(QStringLiteral("กรุงเทพ"), TMatchMode::Loose);
    ASSERT_EQ(Marks(), std::vector<QRect>{kWord});
    // Edit mode lets the image commands change the page.
    v.wwDBNavigator1->BtnClick(nbEdit);
    Idle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Marks(), std::vector<QRect>{kWord});
        c.change(v, boxes);
        if (c.kept) {
            ASSERT_EQ(Marks().size(), 1u);
            // Sharpening blurs nothing inside a word this wide.
            EXPECT_TRUE(OnInk(Marks().front().adjusted(1, 1, -1, -1)));
        } else {
            EXPECT_TRUE(Marks().empty());
        }
        Idle();
        // Undo after each case restores the original page, so every case starts from kWord.
        v.UndoMenu->trigger();
        EXPECT_EQ(Marks(), std::vector<QRect>{kWord});
        EXPECT_TRUE(OnInk(kWord));
    }
}

// Writing a page's row again marks its stored text stale. Marks are still shown if the stored sum
// matches the current bytes; otherwise there are none and the hit label says why.
TEST_F(ViewerHitsTest, APageWrittenSinceItWasReadIsMarkedOnlyWhenItsBytesAreTheSame)
{
    struct Case {
        const char *what;
        bool sameBytes;
    } cases[] = {{"written again unchanged", true}, {"changed", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A sum that does not match the page's bytes.
        AddReadPage(c.sameBytes ? QString() : QStringLiteral("0123456789012345678901234567890123456789"));
        // Writing the row again marks its text stale.
        StoreConnection(dm->dbTambra)
            .Execute(QStringLiteral("UPDATE IMAGEFILE SET IMAGES = IMAGES WHERE DOCNO = ? AND PAGENO = ?"),
                     {DocNo(), PageNo()});
        ASSERT_TRUE(ReadPageText(dm->dbTambra, DocNo(), PageNo())->Stale);
        TViewForm &v = Open();
        // Moves to the last row, the page just added, because the earlier case also left a page.
        dm->ImageFileTable.Last();
        v.SetSearch(QStringLiteral("กรุงเทพ"), TMatchMode::Loose);
        EXPECT_EQ(Marks().size(), c.sameBytes ? 1u : 0u);
        EXPECT_EQ(v.HitLbl->text().contains(QStringLiteral("เปลี่ยนไปหลังอ่านข้อความ")), !c.sameBytes)
            << v.HitLbl->text().toStdString();
        viewer.reset();
    }
}

// Runs fn on the first visible window of type T that comes up; the busy
// window of a reading may come before it.
template <class T> void WhenShown(QObject *owner, std::function<void(T &)> fn)
{
    // Polls top-level windows every 10 ms until a visible T appears. The timer is a child of
    // owner, so it is destroyed with owner if no such window ever shows.
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = dynamic_cast<T *>(w); t && t->isVisible()) {
                // Stopped and queued for deletion before fn runs, so a modal loop inside fn cannot
                // fire it again.
                timer->stop();
                timer->deleteLater();
                fn(*t);
                return;
            }
    });
    timer->start();
}

// With no text stored, Page Text asks once before reading. It then runs OCR, stores the result
// with the current image sum, shows it in the text form and marks the searched word.
TEST_F(ViewerHitsTest, APageNotReadIsReadOnRequestStoredAndShown)
{
    TDibGraphic page;
    // Thai and Latin words drawn as an image, so the OCR has real text to find.
    page.Assign(RenderTextImage({QStringLiteral("ประชุม กรุงเทพ Invoice 2024")}, 1500));
    StorePage(page);
    TViewForm &v = Open();
    v.SetSearch(QStringLiteral("invoice"), TMatchMode::Loose);
    // Nothing is marked yet, because the page has no stored text.
    EXPECT_TRUE(Marks().empty());
    ASSERT_FALSE(ReadPageText(dm->dbTambra, DocNo(), PageNo()));

    QObject watch;
    QString shownText;
    WhenShown<TPageTextForm>(&watch, [&](TPageTextForm &form) {
        shownText = form.TextMemo->toPlainText();
        form.CloseBtn->click();
    });
    // Yes is the reply to the question asking whether to read the page.
    boxes.answers = {mrYes};
    Idle();
    ASSERT_TRUE(v.PageTextMenu->isEnabled());
    v.PageTextMenu->trigger();
    // If a second box appears, its text is printed with the failure.
    ASSERT_EQ(boxes.boxes.size(), 1u) << (boxes.boxes.size() > 1 ? boxes.boxes[1].text.toStdString() : "");
    EXPECT_EQ(boxes.boxes[0].type, mtConfirmation);

    // Stored as the background reading stores it, shown, and its words marked.
    const auto stored = ReadPageText(dm->dbTambra, DocNo(), PageNo());
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->Stale);
    EXPECT_EQ(stored->ImageSum, PageImageSum(dm->ImageFileTableIMAGES->AsBytes()));
    EXPECT_TRUE(stored->Text.contains(QStringLiteral("Invoice"))) << stored->Text.toStdString();
    EXPECT_EQ(shownText, stored->Text);
    ASSERT_EQ(Marks().size(), 1u);
    // The mark must lie within the page's bounds.
    EXPECT_TRUE(QRect(0, 0, page.Width(), page.Height()).contains(Marks().front()));
}

} // namespace
