// A search's words on the page, as a user meets them: a Thai query typed in
// the search window, a hit opened in the real page viewer, the words marked
// at two zooms and after a quarter turn, F3 across the folder's pages and the
// page's text copied, on an embedded archive and on the private server.
// Page text is stored directly (no OCR here).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/childwindows.h"
#include "app/mainform.h"
#include "app/textsearchform.h"
#include "formats/pageimage.h"
#include "imageview/imagescrollbox.h"
#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "platform/ui/dbnavigator.h"
#include "store/addpages.h"
#include "store/createstore.h"
#include "store/dmcenter.h"
#include "store/pagetext.h"
#include "tests/server/firebirdserver.h"
#include "tests/ui/uitest.h"
#include "viewer/pagetextform.h"
#include "viewer/viewform.h"

namespace {

constexpr uint32_t kPaper = 255, kInk = 100; // grey levels of the pages

struct Word {
    const char *text;
    QRect box;
};
struct Page {
    const char *folder;
    std::vector<Word> words; // empty: not read yet
};

// "กรุงเทพ" is on the first and third page of the receipts, twice on the
// third; the second page lacks it; a folder's page waits to be read.
const Page kPages[] = {
    {"แฟ้มใบเสร็จ", {{"ใบเสร็จ", {10, 20, 80, 30}}, {"กรุงเทพ", {100, 20, 90, 30}}, {"ราคา", {200, 20, 60, 30}}}},
    {"แฟ้มใบเสร็จ", {{"สัญญา", {10, 20, 80, 30}}}},
    {"แฟ้มใบเสร็จ",
     {{"ส่งของที่", {10, 200, 90, 30}}, {"กรุงเทพ", {110, 200, 90, 30}}, {"และ", {210, 200, 40, 30}},
      {"กรุงเทพ", {260, 250, 90, 30}}}},
    {"แฟ้มรออ่าน", {}},
};

// A page of 400 x 300 with every word inked where its box says.
QByteArray PageBytes(const Page &page)
{
    TDibGraphic g;
    g.NewImage(400, 300, ifGray256, nullptr, 96, 96);
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            g.SetPixelIndex(x, y, kPaper);
    for (const Word &w : page.words)
        for (int y = w.box.top(); y <= w.box.bottom(); ++y)
            for (int x = w.box.left(); x <= w.box.right(); ++x)
                g.SetPixelIndex(x, y, kInk);
    return PageImageBytes(g);
}

TOcrResult Read(const Page &page)
{
    TOcrResult r;
    QStringList text;
    for (const Word &w : page.words) {
        r.Words.push_back({QString::fromUtf8(w.text), w.box, 90});
        text << QString::fromUtf8(w.text);
    }
    r.Text = text.join(QLatin1Char(' ')) + QLatin1Char('\n');
    r.Engine = QStringLiteral("test");
    r.Languages = QStringLiteral("tha+eng");
    return r;
}

enum class Where { Embedded, Server };

class PageHitsTest : public ::testing::TestWithParam<Where> {
protected:
    void SetUp() override
    {
        TIBDatabase db;
        if (GetParam() == Where::Server) {
            QString why;
            if (!PrivateFirebirdServer::Available(&why))
                GTEST_SKIP() << why.toStdString();
            server = std::make_unique<PrivateFirebirdServer>();
            db.Server = server->ServerName();
            db.Path = server->DataFolder() + QStringLiteral("TAMBRA.GDB");
            db.Password = server->Password();
            CreateFilingStore(db);
        } else {
            db.Path = folder.DatabasePath();
        }
        for (const Page &p : kPages) {
            const int doc = FindOrCreateFolder(db, QStringLiteral("ตู้ภาษี"), QString::fromUtf8(p.folder));
            const QByteArray bytes = PageBytes(p);
            const int page = AddPageImage(db, doc, bytes);
            pageNos.push_back(page);
            if (!p.words.empty()) {
                ASSERT_TRUE(StorePageText(db, doc, page, QStringLiteral("test"), PageImageSum(bytes), Read(p)));
            }
        }
        db.Disconnect();

        dm = std::make_unique<TdmCenter>();
        if (server) {
            dm->Archive = ParseArchive(server->ServerName() + QLatin1Char(':') + server->DataFolder()
                                       + QStringLiteral("TAMBRA.GDB"));
            dm->Archive.UserName = QStringLiteral("SYSDBA");
            dm->Archive.Password = server->Password();
        }
        form = std::make_unique<TMainForm>(folder.Path());
        WireChildWindows(*form);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        dm.reset();
        server.reset();
    }

    TTextSearchForm *SearchWindow()
    {
        for (QObject *child : form->children())
            if (auto *f = dynamic_cast<TTextSearchForm *>(child))
                return f;
        return nullptr;
    }
    // Types the query key by key (Thai keys carry their text) and waits for
    // the results the pause brings.
    void TypeQuery(TTextSearchForm &find, const QString &query)
    {
        find.QueryEdit->clear();
        for (QChar c : query) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(find.QueryEdit, &press);
        }
        QElapsedTimer t;
        t.start();
        while (!find.StatusLbl->text().startsWith(QStringLiteral("พบ")) && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    int PageRow(TTextSearchForm &find, const QString &page)
    {
        for (int r = 0; r < find.ResultGrid->rowCount(); ++r)
            if (find.ResultGrid->item(r, 2)->text() == page)
                return r;
        return -1;
    }

    TestFolder folder;
    BoxRecorder boxes;
    std::unique_ptr<PrivateFirebirdServer> server;
    std::unique_ptr<TdmCenter> dm;
    std::unique_ptr<TMainForm> form;
    std::vector<int> pageNos;
    QObject watch;
};

// The colour the view shows at a point of the viewport (page and marks).
QColor ShownAt(TImageScrollBox &view, QPoint p)
{
    return view.viewport()->grab().toImage().pixelColor(p);
}

// Whether every pixel of the shown image under box is ink.
bool InkUnder(const TDibGraphic &g, const QRect &box)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (g.GetPixelIndex(x, y) != kInk)
                return false;
    return true;
}

void ExpectOnPage(TViewForm &v, int pageNo, int current, size_t marks)
{
    EXPECT_EQ(dmCenter->ImageFileTablePAGENO->AsInteger(), pageNo);
    EXPECT_EQ(v.ImageScrollBox->CurrentMark(), current);
    EXPECT_EQ(v.ImageScrollBox->MarkedBoxes().size(), marks);
}

TEST_P(PageHitsTest, AHitOpensWithItsWordsMarkedAndF3GoesThroughTheFolder)
{
    form->mnuFindText->trigger();
    TTextSearchForm *find = SearchWindow();
    ASSERT_TRUE(find);
    TypeQuery(*find, QStringLiteral("กรุงเทพ"));
    ASSERT_EQ(find->ResultGrid->rowCount(), 2) << find->StatusLbl->text().toStdString();
    const int first = PageRow(*find, QStringLiteral("1"));
    ASSERT_GE(first, 0);

    bool checked = false;
    WhenModal(&watch, [&](QWidget *w) {
        auto *v = dynamic_cast<TViewForm *>(w);
        ASSERT_TRUE(v);
        TImageScrollBox &view = *v->ImageScrollBox;
        const QRect word(100, 20, 90, 30);
        EXPECT_EQ(view.MarkedBoxes(), std::vector<QRect>{word});
        EXPECT_TRUE(v->HitLbl->text().contains(QStringLiteral("1 แห่ง"))) << v->HitLbl->text().toStdString();

        // At two zooms the mark covers its word and tints it, and a word
        // that is not a hit keeps its grey.
        for (const char *zoom : {"100", "200"}) {
            SCOPED_TRACE(zoom);
            v->ZoomEdit->setText(QString::fromLatin1(zoom));
            const double scale = QString::fromLatin1(zoom).toDouble() / 100;
            const QRect r = view.ViewportRectOf(word);
            EXPECT_NEAR(r.width(), word.width() * scale, 1);
            EXPECT_NEAR(r.height(), word.height() * scale, 1);
            const QPoint inPage = view.ImageRectInViewport().topLeft();
            EXPECT_EQ(r.topLeft(), inPage + QPoint(int(word.x() * scale), int(word.y() * scale)));
            const QColor marked = ShownAt(view, r.center());
            const QColor plain = ShownAt(view, inPage + QPoint(int(50 * scale), int(35 * scale)));
            EXPECT_EQ(plain, QColor(kInk, kInk, kInk));
            EXPECT_GT(marked.red() - marked.blue(), 60) << marked.name().toStdString();
        }

        // A quarter turn takes the mark with its word; Undo and Cancel bring
        // the page back with it.
        v->wwDBNavigator1->BtnClick(nbEdit);
        bool idleDone = false;
        v->ApplicationIdle(idleDone);
        v->Rotate90Menu->trigger();
        ASSERT_EQ(view.MarkedBoxes().size(), 1u);
        const QRect turned = view.MarkedBoxes().front();
        EXPECT_EQ(turned.size(), word.size().transposed());
        EXPECT_TRUE(InkUnder(*view.Graphic(), turned));
        EXPECT_TRUE(InkUnder(*view.Graphic(), turned.adjusted(-1, -1, 1, 1)) == false);
        v->ApplicationIdle(idleDone);
        v->UndoMenu->trigger();
        EXPECT_EQ(view.MarkedBoxes(), std::vector<QRect>{word});
        EXPECT_EQ(view.Graphic()->Width(), 400);
        v->Rotate90Menu->trigger();
        v->wwDBNavigator1->BtnClick(nbCancel);
        EXPECT_EQ(view.MarkedBoxes(), std::vector<QRect>{word});
        EXPECT_TRUE(InkUnder(*view.Graphic(), word));

        // F3 goes from word to word, skips the page without one, and goes
        // round at the end; Shift+F3 goes back.
        v->wwDBNavigator1->BtnClick(nbNext);
        ExpectOnPage(*v, pageNos[1], -1, 0);
        EXPECT_EQ(v->HitLbl->text(), QStringLiteral("ไม่พบ \"กรุงเทพ\" ในหน้านี้"));
        v->wwDBNavigator1->BtnClick(nbPrior);
        QTest::keyClick(v, Qt::Key_F3);
        ExpectOnPage(*v, pageNos[0], 0, 1);
        QTest::keyClick(v, Qt::Key_F3);
        ExpectOnPage(*v, pageNos[2], 0, 2);
        EXPECT_EQ(view.MarkedBoxes()[0], QRect(110, 200, 90, 30));
        QTest::keyClick(v, Qt::Key_F3);
        ExpectOnPage(*v, pageNos[2], 1, 2);
        EXPECT_TRUE(v->HitLbl->text().contains(QStringLiteral("2 จาก 2"))) << v->HitLbl->text().toStdString();
        QTest::keyClick(v, Qt::Key_F3);
        ExpectOnPage(*v, pageNos[0], 0, 1);
        EXPECT_TRUE(v->HitLbl->text().startsWith(QStringLiteral("ถึงหน้าสุดท้ายที่พบแล้ว")))
            << v->HitLbl->text().toStdString();
        QTest::keyClick(v, Qt::Key_F3, Qt::ShiftModifier);
        ExpectOnPage(*v, pageNos[2], 1, 2);

        // The page's text, selected and copied with the keys, or whole.
        bool shown = false;
        WhenModal(&watch, [&](QWidget *t) {
            auto *text = dynamic_cast<TPageTextForm *>(t);
            ASSERT_TRUE(text);
            shown = true;
            const QString expected = QStringLiteral("ส่งของที่ กรุงเทพ และ กรุงเทพ\n");
            EXPECT_EQ(text->TextMemo->toPlainText(), expected);
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(text->TextMemo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text->TextMemo, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
            QGuiApplication::clipboard()->clear();
            QTest::mouseClick(text->CopyBtn, Qt::LeftButton);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
            text->CloseBtn->click();
        });
        v->PageTextMenu->trigger();
        EXPECT_TRUE(shown);
        checked = true;
        v->reject();
    });
    find->OpenHit(first);
    EXPECT_TRUE(checked);
}

TEST_P(PageHitsTest, APageNotReadYetSaysSoAndOffersToReadIt)
{
    ASSERT_TRUE(dm->DocumentTable.Locate(QStringLiteral("DESCRIPT"), QStringLiteral("แฟ้มรออ่าน")));
    bool checked = false;
    WhenModal(&watch, [&](QWidget *w) {
        auto *v = dynamic_cast<TViewForm *>(w);
        ASSERT_TRUE(v);
        // No search yet: F3 says where searching is done.
        QTest::keyClick(v, Qt::Key_F3);
        EXPECT_TRUE(v->HitLbl->text().startsWith(QStringLiteral("ยังไม่ได้ค้นหาข้อความ")))
            << v->HitLbl->text().toStdString();
        boxes.answers = {mrNo};
        v->PageTextMenu->trigger();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("หน้านี้ยังไม่ได้อ่านข้อความ\rต้องการให้อ่านเดี๋ยวนี้หรือไม่"));
        // A page being changed is not read: its text would belong to an
        // image the store does not hold.
        v->wwDBNavigator1->BtnClick(nbEdit);
        v->PageTextMenu->trigger();
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("บันทึกหรือยกเลิกการแก้ไขก่อน")));
        v->wwDBNavigator1->BtnClick(nbCancel);
        checked = true;
        v->reject();
    });
    form->OpenPageViewer();
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Archives, PageHitsTest, ::testing::Values(Where::Embedded, Where::Server),
                         [](const auto &info) { return info.param == Where::Embedded ? "Embedded" : "Server"; });

} // namespace
