// The window that finds pages by their words, driven as a user would on a
// real embedded archive whose page text is stored directly (no OCR here).
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

#include <chrono>
#include <thread>

#include "app/loginform.h"
#include "app/mainform.h"
#include "app/snippetmarks.h"
#include "app/textsearchform.h"
#include "store/addpages.h"
#include "store/dmcenter.h"
#include "store/pagetext.h"
#include "tests/support/mainwindowtest.h"
#include "tests/ui/uitest.h"

namespace {

struct StoredPage {
    const char *folder;
    const char *text; // nullptr: the page waits to be read
};

// Cabinet "ตู้ภาษี": an open folder of two read pages, a folder with a
// password (one read page) and a page not read yet.
const StoredPage kPages[] = {
    {"แฟ้มใบเสร็จ", "ใบเสร็จ ร้านค้า ถนนสีลม"},
    {"แฟ้มใบเสร็จ", "ใบเสร็จ กรุงเทพมหานคร ส่งของที่ กรุงเทพ"},
    {"แฟ้มสัญญา", "สัญญาเช่า กรุงเทพ ค่าเช่าเดือนละ 9000 บาท"},
    {"แฟ้มรออ่าน", nullptr},
};

TOcrResult ReadAs(const QString &text)
{
    TOcrResult r;
    r.Text = text;
    int x = 10;
    for (const QString &w : text.split(QLatin1Char(' '))) {
        r.Words.push_back({w, QRect(x, 20, 12 * int(w.size()), 30), 90});
        x += 12 * int(w.size()) + 10;
    }
    r.Engine = QStringLiteral("test");
    r.Languages = QStringLiteral("tha+eng");
    return r;
}

class TextSearchTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        {
            TIBDatabase db;
            db.Path = folder.DatabasePath();
            for (const StoredPage &p : kPages) {
                int doc = FindOrCreateFolder(db, QStringLiteral("ตู้ภาษี"), QString::fromUtf8(p.folder));
                QByteArray bytes = QByteArray("BM page ") + p.folder + QByteArray::number(pageNos.size());
                int page = AddPageImage(db, doc, bytes);
                pageNos.push_back(page);
                docNos.push_back(doc);
                if (p.text) {
                    ASSERT_TRUE(StorePageText(db, doc, page, QStringLiteral("test"), PageImageSum(bytes),
                                              ReadAs(QString::fromUtf8(p.text))));
                }
            }
            db.Disconnect();
        }
        MainWindowTest::SetUp();
        // The contract folder keeps attached files too: its details and
        // text are behind its password.
        ASSERT_TRUE(dm->DocumentTable.Locate(QStringLiteral("DESCRIPT"), QStringLiteral("แฟ้มสัญญา")));
        dm->DocumentTable.Edit();
        dm->DocumentTableISPASSWD->SetAsString(QStringLiteral("Y"));
        dm->DocumentTablePASSWD->SetAsString(QStringLiteral("1234"));
        dm->DocumentTable.Post();
        form->OpenPageViewer = [this] {
            opened.push_back({dm->DocumentTableDESCRIPT->AsString(), int(dm->ImageFileTablePAGENO->AsInteger())});
        };
        form->mnuFindText->trigger();
        find = OnlySearchWindow();
        ASSERT_TRUE(find);
    }
    // The search window when the main window has exactly one.
    TTextSearchForm *OnlySearchWindow()
    {
        std::vector<TTextSearchForm *> found;
        for (QObject *child : form->children())
            if (auto *f = dynamic_cast<TTextSearchForm *>(child))
                found.push_back(f);
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Types the query as a user does and waits for its results.
    void Search(const QString &query, bool exact = false)
    {
        find->ExactBox->blockSignals(true);
        find->ExactBox->setChecked(exact);
        find->ExactBox->blockSignals(false);
        find->QueryEdit->clear();
        // Thai has no key codes of its own: the keys carry their text.
        for (QChar c : query) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(find->QueryEdit, &press);
        }
        ASSERT_TRUE(WaitForResults());
    }
    bool WaitForResults()
    {
        QElapsedTimer t;
        t.start();
        auto done = [&] {
            QString s = find->StatusLbl->text();
            return s.startsWith(QStringLiteral("พบ")) || s.startsWith(QStringLiteral("ไม่พบ"))
                   || s.startsWith(QStringLiteral("ค้นหาไม่ได้"));
        };
        while (!done() && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    QStringList Rows()
    {
        QStringList rows;
        for (int r = 0; r < find->ResultGrid->rowCount(); ++r)
            rows << find->ResultGrid->item(r, 1)->text() + QLatin1Char(':')
                        + find->ResultGrid->item(r, 2)->text() + QLatin1Char(':')
                        + find->ResultGrid->item(r, 3)->text();
        return rows;
    }
    QString SnippetShown(int row)
    {
        auto *label = qobject_cast<QLabel *>(find->ResultGrid->cellWidget(row, 4));
        return label ? label->text() : QString();
    }

    BoxRecorder boxes;
    std::vector<int> docNos, pageNos;
    TTextSearchForm *find = nullptr;
    std::vector<std::pair<QString, int>> opened;
    QObject watch;
};

TEST_F(TextSearchTest, MenuEntryOpensOneWindowWithItsShortcut)
{
    EXPECT_EQ(form->mnuFindText->text(), QStringLiteral("ค้นหาข้อความในหน้าเอกสาร ..."));
    EXPECT_EQ(form->mnuFindText->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(form->mnuSearch->actions().contains(form->mnuFindText));
    EXPECT_TRUE(find->isVisible());
    form->mnuFindText->trigger();
    EXPECT_EQ(OnlySearchWindow(), find);
}

TEST_F(TextSearchTest, ResultsBestFirstWithCountsModesAndNoHit)
{
    struct Case {
        const char *query;
        bool exact;
        QStringList rows; // folder:page:hits, best first
    } cases[] = {
        {"กรุงเทพ", false, {"แฟ้มใบเสร็จ:2:2", "แฟ้มสัญญา:1:1"}},
        {"กรุ๊งเทพ", false, {"แฟ้มใบเสร็จ:2:2", "แฟ้มสัญญา:1:1"}}, // tone marks ignored
        {"กรุ๊งเทพ", true, {}},
        {"ใบเสร็จ ร้านค้า", false, {"แฟ้มใบเสร็จ:1:2"}},
        {"ไม่มีคำนี้", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.query) + (c.exact ? " exact" : ""));
        Search(QString::fromUtf8(c.query), c.exact);
        EXPECT_EQ(Rows(), c.rows);
        if (c.rows.isEmpty()) {
            EXPECT_TRUE(find->StatusLbl->text().startsWith(QStringLiteral("ไม่พบ")))
                << find->StatusLbl->text().toStdString();
        }
        // One page of the archive has not been read: results may be incomplete.
        EXPECT_TRUE(find->StatusLbl->text().contains(QStringLiteral("ยังมี 1 หน้ารออ่าน")))
            << find->StatusLbl->text().toStdString();
    }
    Search(QStringLiteral("กรุงเทพ"));
    EXPECT_TRUE(SnippetShown(0).contains(QStringLiteral(">กรุงเทพ</b>มหานคร"))) << SnippetShown(0).toStdString();
}

// A word on more pages than the list shows: the best pages are listed and
// the status gives how many hold it in all.
TEST_F(TextSearchTest, AWordOnManyPagesListsTheBestAndCountsThemAll)
{
    {
        TIBDatabase db;
        db.Path = folder.DatabasePath();
        int doc = FindOrCreateFolder(db, QStringLiteral("ตู้บัญชี"), QStringLiteral("แฟ้มบัญชี"));
        std::vector<QByteArray> images;
        for (int i = 0; i < 205; ++i)
            images.push_back(QByteArray("BM ledger ") + QByteArray::number(i));
        std::vector<int> pages = AddPageImages(db, doc, images);
        std::vector<TReadPage> read;
        for (size_t i = 0; i < pages.size(); ++i)
            read.push_back({doc, pages[i], PageImageSum(images[i]),
                            ReadAs(i == 7 ? QStringLiteral("บัญชีรายวัน บัญชีรายวัน") : QStringLiteral("บัญชีรายวัน"))});
        ASSERT_EQ(StorePageTexts(db, QStringLiteral("test"), read), std::vector<bool>(pages.size(), true));
        db.Disconnect();
    }
    Search(QStringLiteral("บัญชีรายวัน"));
    QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 200);
    EXPECT_EQ(rows.front(), QStringLiteral("แฟ้มบัญชี:8:2")) << "the page with the word twice comes first";
    EXPECT_TRUE(find->StatusLbl->text().startsWith(QStringLiteral("พบใน 205 หน้า (แสดง 200 หน้าที่พบมากที่สุด)")))
        << find->StatusLbl->text().toStdString();
}

TEST_F(TextSearchTest, EnterSearchesAndAnEmptyQueryClearsTheList)
{
    // Set without typing: no pause is timed, only Enter runs the query.
    find->QueryEdit->setText(QStringLiteral("สัญญาเช่า"));
    QTest::keyClick(find->QueryEdit, Qt::Key_Return);
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("แฟ้มสัญญา:1:1")});
    find->QueryEdit->setText(QStringLiteral("  "));
    QTest::keyClick(find->QueryEdit, Qt::Key_Return);
    EXPECT_EQ(find->ResultGrid->rowCount(), 0);
    EXPECT_TRUE(find->StatusLbl->text().isEmpty());
}

TEST_F(TextSearchTest, ANewerQuerySupersedesTheOneRunning)
{
    // The first query may already be running when the second comes: its
    // results (two pages) must never reach the list.
    int most = 0;
    QObject::connect(find->ResultGrid->model(), &QAbstractItemModel::rowsInserted, &watch,
                     [&] { most = std::max(most, find->ResultGrid->rowCount()); });
    find->QueryEdit->setText(QStringLiteral("กรุงเทพ"));
    find->SearchNow();
    // Time for the worker to take the first query up (and perhaps finish
    // it: its answer then waits in the event queue, delivered late).
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    find->QueryEdit->setText(QStringLiteral("ร้านค้า"));
    find->SearchNow();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("แฟ้มใบเสร็จ:1:1")});
}

TEST_F(TextSearchTest, OpeningAHitShowsThatPageAndGuardsThePasswordFolder)
{
    Search(QStringLiteral("กรุงเทพ"));
    ASSERT_EQ(find->ResultGrid->rowCount(), 2);
    // The guarded folder's text is not shown before its password.
    EXPECT_FALSE(SnippetShown(1).contains(QStringLiteral("สัญญา")));
    EXPECT_FALSE(SnippetShown(1).contains(QStringLiteral("9000")));

    find->ResultGrid->setFocus();
    find->ResultGrid->selectRow(0);
    QTest::keyClick(find->ResultGrid, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(QStringLiteral("แฟ้มใบเสร็จ"), pageNos[1]));

    struct Attempt {
        const char *typed;
        bool opens;
    } attempts[] = {{"12", false}, {"1234", true}};
    for (const Attempt &a : attempts) {
        SCOPED_TRACE(a.typed);
        opened.clear();
        boxes.boxes.clear();
        bool prompted = false;
        WhenModal(&watch, [&](QWidget *w) {
            auto *login = dynamic_cast<TMyLoginForm *>(w);
            ASSERT_TRUE(login);
            prompted = true;
            QTest::keyClicks(login->edtPassword, QString::fromUtf8(a.typed));
            QTest::keyClick(login->edtPassword, Qt::Key_Return);
        });
        find->OpenHit(1);
        EXPECT_TRUE(prompted);
        if (a.opens) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], std::make_pair(QStringLiteral("แฟ้มสัญญา"), pageNos[2]));
            EXPECT_TRUE(SnippetShown(1).contains(QStringLiteral("สัญญาเช่า"))) << SnippetShown(1).toStdString();
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("รหัสผ่านไม่ถูกต้อง"));
            EXPECT_FALSE(SnippetShown(1).contains(QStringLiteral("สัญญา")));
        }
    }
    // Given once, the password is not asked again in this run.
    opened.clear();
    // A double-click comes as a click, then the second press.
    QPoint at = find->ResultGrid->visualItemRect(find->ResultGrid->item(1, 0)).center();
    QTest::mouseClick(find->ResultGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(find->ResultGrid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QStringLiteral("แฟ้มสัญญา"));
}

TEST(MarkedSnippet, MarksEveryMatchAsReadAndEscapesTheRest)
{
    const QString b = QStringLiteral("<b style=\"background-color:#fff2a8\">");
    struct Case {
        const char *snippet, *query;
        TMatchMode mode;
        QString html;
    } cases[] = {
        {"ที่ กรุงเทพ และ กรุงเทพฯ", "กรุงเทพ", TMatchMode::Loose,
         QStringLiteral("ที่ ") + b + QStringLiteral("กรุงเทพ</b> และ ") + b + QStringLiteral("กรุงเทพ</b>ฯ")},
        // Loose matching marks the tone mark read with the word.
        {"ไปเชียงใหม่ครับ", "เชียงใหม", TMatchMode::Loose,
         QStringLiteral("ไป") + b + QStringLiteral("เชียงใหม่</b>ครับ")},
        {"ไปเชียงใหม่ครับ", "เชียงใหม", TMatchMode::Exact, QStringLiteral("ไปเชียงใหม่ครับ")},
        {"a<b> & Invoice", "invoice", TMatchMode::Loose,
         QStringLiteral("a&lt;b&gt; &amp; ") + b + QStringLiteral("Invoice</b>")},
        {"two words here", "two here", TMatchMode::Loose,
         b + QStringLiteral("two</b> words ") + b + QStringLiteral("here</b>")},
        {"nothing", "   ", TMatchMode::Loose, QStringLiteral("nothing")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkedSnippet(QString::fromUtf8(c.snippet), QString::fromUtf8(c.query), c.mode), c.html) << c.snippet;
}

} // namespace
