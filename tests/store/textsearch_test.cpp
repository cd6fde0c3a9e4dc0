// Search over stored page text in a real embedded archive, the text stored
// without OCR: the loose form kept in PAGELOOSE gives the same hits, scores
// and snippets as comparing the text itself, a kept form that is no longer
// current is not used, an archive whose page text tables came before
// PAGELOOSE is upgraded and still searched, and a limited search gives the
// best pages and how many there are.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>

#include <set>
#include <thread>

#include "platform/db/connectionimpl.h"
#include "platform/db/create.h"
#include "schema/tambraschema.h"
#include "ocr/terms.h"
#include "platform/db/database.h"
#include "store/addpages.h"
#include "store/pagetext.h"
#include "store/sqlrows.h"
#include "store/textsearch.h"
#include "tests/support/countrows.h"
#include "tests/support/tempdb.h"

namespace {

TOcrResult Read(const char *text)
{
    return {QString::fromUtf8(text), {}, QStringLiteral("test"), QStringLiteral("tha+eng")};
}

// cabinet/folder/page (score): snippet, one line a hit, best first.
QStringList Found(TIBDatabase &db, const QString &query, TMatchMode mode = TMatchMode::Loose)
{
    QStringList out;
    for (const TSearchHit &h : SearchPageText(db, query, mode))
        out << QStringLiteral("%1/%2/%3 (%4): %5")
                   .arg(h.Cabinet, h.Folder)
                   .arg(h.PageInFolder)
                   .arg(h.Score)
                   .arg(h.Snippet);
    return out;
}

class TextSearch : public ::testing::Test {
protected:
    void SetUp() override { db.Path = folder.DatabasePath(); }
    void TearDown() override { db.Disconnect(); }

    // Stores each text as a new page of one folder; returns their PAGENOs.
    std::vector<int> Store(const std::vector<const char *> &texts)
    {
        doc = FindOrCreateFolder(db, QStringLiteral("ตู้"), QStringLiteral("แฟ้ม"));
        std::vector<int> pageNos = AddPageImages(db, doc, std::vector<QByteArray>(texts.size(), QByteArray("BM")));
        std::vector<TReadPage> pages;
        for (size_t i = 0; i < texts.size(); ++i)
            pages.push_back({doc, pageNos[i], QStringLiteral("sum"), Read(texts[i])});
        std::vector<bool> stored = StorePageTexts(db, QStringLiteral("desk"), pages);
        EXPECT_EQ(stored, std::vector<bool>(texts.size(), true));
        return pageNos;
    }

    TempProgramFolder folder;
    TIBDatabase db;
    int doc = 0;
};

// Pages that hold what the normalisation folds: tone marks, sara am written
// as nikhahit + sara aa, zero-width and white space inside Thai, case, a
// character outside Thai and ASCII, a vowel after the hit.
const std::vector<const char *> kPages = {
    "นายสมชาย ใจดี ไปจังหวัดเชียงใหม่ เชียงใหม่ เชียงใหม่",
    "ผู้อำนวยการ กรุงเทพ\u200bมหานคร Café REPORT report",
    "สํานักงาน เชียง ใหม่ และ นายวิชัย",
    "นายวิชัย ทองดี “สมชาย” invoice",
    "เชียงใหม",
};

TEST_F(TextSearch, KeptLooseFormGivesWhatTheTextItselfGives)
{
    Store(kPages);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGELOOSE")), int(kPages.size()));
    const char *queries[] = {"เชียงใหม่", "เชียงใหม", "สำนักงาน", "สํานักงาน", "กรุงเทพมหานคร", "report",
                             "cafe", "café", "สมชาย", "วิชัย ทองดี", "วิชัย invoice", "ใจดี ลำปาง", "ผู้อำนวย", "ชีย", "วิช", "สมช"};
    QStringList kept[2], text[2];
    for (TMatchMode mode : {TMatchMode::Loose, TMatchMode::Exact})
        for (const char *q : queries)
            kept[int(mode)] << QString::fromUtf8(q) + QStringLiteral(" -> ") + Found(db, QString::fromUtf8(q), mode).join(" | ");
    // Without the kept form every candidate is checked by its text.
    db.ExecuteImmediate(QStringLiteral("DELETE FROM PAGELOOSE"));
    for (TMatchMode mode : {TMatchMode::Loose, TMatchMode::Exact})
        for (const char *q : queries)
            text[int(mode)] << QString::fromUtf8(q) + QStringLiteral(" -> ") + Found(db, QString::fromUtf8(q), mode).join(" | ");
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < kept[m].size(); ++i)
            EXPECT_EQ(kept[m][i].toStdString(), text[m][i].toStdString());

    // And what those hits are.
    struct Case {
        const char *query;
        QStringList pages; // cabinet/folder/page (score), best first
    };
    const Case cases[] = {
        {"เชียงใหม", {"ตู้/แฟ้ม/1 (3)", "ตู้/แฟ้ม/3 (1)", "ตู้/แฟ้ม/5 (1)"}}, // spaces inside Thai ignored
        {"สำนักงาน", {"ตู้/แฟ้ม/3 (1)"}},                                    // nikhahit + sara aa
        {"กรุงเทพมหานคร", {"ตู้/แฟ้ม/2 (1)"}},                              // zero-width space
        {"report", {"ตู้/แฟ้ม/2 (2)"}},
        {"สมชาย", {"ตู้/แฟ้ม/1 (1)", "ตู้/แฟ้ม/4 (1)"}},
        {"ชีย", {}}, // begins no word
        {"วิช", {}}, // ends inside "วิชั"
        {"สมช", {"ตู้/แฟ้ม/1 (1)", "ตู้/แฟ้ม/4 (1)"}},
    };
    for (const Case &c : cases) {
        QStringList pages;
        for (const TSearchHit &h : SearchPageText(db, QString::fromUtf8(c.query)))
            pages << QStringLiteral("%1/%2/%3 (%4)").arg(h.Cabinet, h.Folder).arg(h.PageInFolder).arg(h.Score);
        EXPECT_EQ(pages, c.pages) << c.query;
    }
}

TEST_F(TextSearch, KeptFormOfAnEarlierReadingIsNotUsed)
{
    std::vector<int> pageNos = Store({"รายงาน ขอนแก่น"});
    // The page read again by a program that stores no loose form: the row
    // left in PAGELOOSE belongs to the earlier reading.
    QThread::msleep(20);
    QByteArray terms;
    for (const QString &key : IndexTerms(QStringLiteral("รายงาน รายงาน ลำปาง"))) {
        QByteArray utf8 = key.toUtf8();
        terms += char(utf8.size()) + utf8 + QByteArray(24 - utf8.size(), '\0');
    }
    StoreConnection(db).Execute(QStringLiteral("EXECUTE PROCEDURE PAGETEXT_STORE(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                {doc, pageNos[0], QStringLiteral("old"), QStringLiteral("sum"), QStringLiteral("test"),
                                 QStringLiteral("tha"), QStringLiteral("รายงาน รายงาน ลำปาง").toUtf8(), QByteArray(),
                                 terms},
                                {false, false, false, false, false, false, true, true, true});
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGELOOSE")), 1);
    EXPECT_EQ(Found(db, QStringLiteral("รายงาน")), QStringList{QStringLiteral("ตู้/แฟ้ม/1 (2): รายงาน รายงาน ลำปาง")});
    EXPECT_EQ(Found(db, QStringLiteral("รายงาน ลำปาง")).size(), 1);
    // Stored again by this program: the kept form is current again.
    ASSERT_TRUE(StorePageText(db, doc, pageNos[0], QStringLiteral("desk"), QStringLiteral("sum"),
                              Read("รายงาน ขอนแก่น ขอนแก่น")));
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGELOOSE L JOIN PAGETEXT T ON T.PAGEID = L.PAGEID "
                                       "AND T.READAT = L.READAT")),
              1);
    EXPECT_EQ(Found(db, QStringLiteral("ขอนแก่น")), QStringList{QStringLiteral("ตู้/แฟ้ม/1 (2): รายงาน ขอนแก่น ขอนแก่น")});
    EXPECT_TRUE(Found(db, QStringLiteral("ลำปาง")).empty());
}

TEST_F(TextSearch, LimitGivesTheBestPagesAndHowManyHoldTheWords)
{
    Store({"ภาษี", "ภาษี ภาษี ภาษี", "ภาษี ภาษี", "ประกันสังคม", "ภาษี ภาษี ภาษี ภาษี"});
    int total = -1;
    std::vector<TSearchHit> best = SearchPageText(db, QStringLiteral("ภาษี"), TMatchMode::Loose, 2, &total);
    EXPECT_EQ(total, 4);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].PageInFolder, 5);
    EXPECT_EQ(best[0].Score, 4);
    EXPECT_EQ(best[1].PageInFolder, 2);
    EXPECT_EQ(best[1].Snippet, QStringLiteral("ภาษี ภาษี ภาษี"));
    std::vector<TSearchHit> all = SearchPageText(db, QStringLiteral("ภาษี"), TMatchMode::Exact, 0, &total);
    EXPECT_EQ(total, 4);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].PageInFolder, 1);
    EXPECT_TRUE(SearchPageText(db, QStringLiteral("ลำปาง"), TMatchMode::Loose, 2, &total).empty());
    EXPECT_EQ(total, 0);
}

TEST_F(TextSearch, PageTextTablesFromBeforeTheLooseFormAreUpgradedAndStillSearched)
{
    // An archive whose page text tables were made before PAGELOOSE existed.
    db.ExecuteImmediate(QStringLiteral("DROP TABLE PAGELOOSE"));
    EXPECT_FALSE(HasPageTextTables(db));
    Store({"ใบเสร็จ นครปฐม"});
    EXPECT_EQ(Found(db, QStringLiteral("นครปฐม")).size(), 1);
    UpgradePageTextTables(db); // keeps the loose form of the page stored before
    EXPECT_TRUE(HasPageTextTables(db));
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGELOOSE")), 1);
    Store({"ใบเสร็จ นครปฐม นครปฐม"});
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGELOOSE")), 2);
    EXPECT_EQ(KeepLooseForms(db), 0);
    EXPECT_EQ(Found(db, QStringLiteral("นครปฐม ใบเสร็จ")),
              QStringList({QStringLiteral("ตู้/แฟ้ม/2 (3): ใบเสร็จ นครปฐม นครปฐม"),
                           QStringLiteral("ตู้/แฟ้ม/1 (2): ใบเสร็จ นครปฐม")}));
}

QStringList FoundInBothModes(TIBDatabase &db, const std::vector<const char *> &queries)
{
    QStringList out;
    for (TMatchMode mode : {TMatchMode::Loose, TMatchMode::Exact})
        for (const char *q : queries)
            out << QString::fromUtf8(q) + QStringLiteral(" -> ") + Found(db, QString::fromUtf8(q), mode).join(" | ");
    return out;
}

// The keys of the pages stored lately wait in PAGETERMNEW until enough pages
// have gathered to move them into the key index together: a search finds the
// same pages whether their keys wait, were moved, or some of each.
TEST_F(TextSearch, KeysOfLatelyStoredPagesAreFoundBeforeAndAfterTheyAreMoved)
{
    std::vector<int> pageNos = Store(kPages);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERMNEW")), int(kPages.size()));
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM")), 0);
    const std::vector<const char *> queries = {"เชียงใหม่", "เชียงใหม", "สำนักงาน", "report", "cafe", "สมชาย",
                                               "วิชัย ทองดี", "วิชัย invoice", "ใจดี ลำปาง", "ชีย", "สมช", "ลำปาง"};
    const QStringList waiting = FoundInBothModes(db, queries);
    EXPECT_TRUE(waiting.contains(QStringLiteral("วิชัย ทองดี -> ตู้/แฟ้ม/4 (2): นายวิชัย ทองดี “สมชาย” invoice")))
        << waiting.join("\n").toStdString();

    EXPECT_EQ(MergeNewKeys(db, int(kPages.size()) + 1), 0) << "fewer pages than asked for are left waiting";
    EXPECT_EQ(MergeNewKeys(db, int(kPages.size())), int(kPages.size()));
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERMNEW")), 0);
    EXPECT_GT(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM")), 0);
    EXPECT_EQ(FoundInBothModes(db, queries).join("\n").toStdString(), waiting.join("\n").toStdString());

    // A page read again after its keys were moved: its old keys leave the
    // index, its new ones wait, and a query with a word of each kind of page
    // finds both.
    ASSERT_TRUE(StorePageText(db, doc, pageNos[3], QStringLiteral("desk"), QStringLiteral("sum"),
                              Read("นายวิชัย ทองดี ลำปาง")));
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM K JOIN PAGETEXT P ON P.PAGEID = K.PAGEID "
                                           "WHERE P.PAGENO = %1")
                                .arg(pageNos[3])),
              0);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERMNEW")), 1);
    EXPECT_TRUE(Found(db, QStringLiteral("invoice")).isEmpty());
    EXPECT_EQ(Found(db, QStringLiteral("ลำปาง")), QStringList{QStringLiteral("ตู้/แฟ้ม/4 (1): นายวิชัย ทองดี ลำปาง")});
    EXPECT_EQ(Found(db, QStringLiteral("วิชัย")).size(), 2);
}

// A page read again on one desk while another desk is moving the waiting
// keys: the store waits for the move and then gives way (the engine says it
// "cannot update erased record"; the page is read again later), and the page
// ends up with exactly the keys of the text it holds, none twice.
TEST_F(TextSearch, PageStoredAgainDuringAMoveKeepsExactlyTheKeysOfItsText)
{
    std::vector<int> pageNos = Store({"ใบเสร็จ นครปฐม", "รายงาน ขอนแก่น"});
    TIBDatabase mover;
    mover.Path = db.Path;
    std::unique_ptr<fb::EditTransaction> move = StoreConnection(mover).BeginEdit();
    std::vector<fb::Column> cols;
    std::vector<fb::Values> rows;
    StoreConnection(mover).Select(QStringLiteral("EXECUTE BLOCK RETURNS (MOVED INTEGER) AS BEGIN "
                                                 "EXECUTE PROCEDURE PAGETERM_MERGE(1) RETURNING_VALUES :MOVED; "
                                                 "SUSPEND; END"),
                                  {}, &cols, &rows, move.get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 2);

    bool stored = false;
    std::string refused;
    std::thread desk([&] {
        TIBDatabase other;
        other.Path = db.Path;
        try {
            stored = StorePageText(other, doc, pageNos[0], QStringLiteral("desk"), QStringLiteral("sum"),
                                   Read("ใบเสร็จ ลำปาง"));
        } catch (const EDatabaseError &e) {
            refused = e.what();
        }
        other.Disconnect();
    });
    QThread::msleep(500); // the other desk is now waiting for the move
    StoreConnection(mover).Execute(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), {}, {}, std::move(move));
    desk.join();
    mover.Disconnect();

    const QString text = stored ? QStringLiteral("ใบเสร็จ ลำปาง") : QStringLiteral("ใบเสร็จ นครปฐม");
    EXPECT_TRUE(stored || !refused.empty());
    const int id = CountRows(db, QStringLiteral("SELECT PAGEID FROM PAGETEXT WHERE PAGENO = %1").arg(pageNos[0]));
    auto keysOf = [&](const QString &pageText) {
        std::set<QByteArray> keys, expected;
        for (const fb::Values &r : SelectRows(db, QStringLiteral("SELECT TERM FROM PAGETERM WHERE PAGEID = ?"), {id}))
            EXPECT_TRUE(keys.insert(r[0].toByteArray()).second) << "a key listed twice";
        for (const fb::Values &r :
             SelectRows(db, QStringLiteral("SELECT TERMS FROM PAGETERMNEW WHERE PAGEID = ?"), {id})) {
            const QByteArray terms = r[0].toByteArray();
            for (QByteArrayView key : KeysOfTermRecords(terms))
                EXPECT_TRUE(keys.insert(key.toByteArray()).second) << "a key listed twice";
        }
        for (const QString &key : IndexTerms(pageText))
            expected.insert(key.toUtf8());
        EXPECT_EQ(keys, expected) << pageText.toStdString();
    };
    keysOf(text);
    EXPECT_EQ(Found(db, QStringLiteral("ลำปาง")).size(), stored ? 1 : 0) << refused;
    EXPECT_EQ(Found(db, QStringLiteral("ขอนแก่น")).size(), 1);

    // Tried again once the move is done, as the reader does, the store goes through.
    ASSERT_TRUE(StorePageText(db, doc, pageNos[0], QStringLiteral("desk"), QStringLiteral("sum"), Read("ใบเสร็จ ลำปาง")));
    keysOf(QStringLiteral("ใบเสร็จ ลำปาง"));
    EXPECT_EQ(Found(db, QStringLiteral("ลำปาง")).size(), 1);
    EXPECT_TRUE(Found(db, QStringLiteral("นครปฐม")).isEmpty());
}

// A page with more keys than a waiting row holds has them put straight into
// the key index.
TEST_F(TextSearch, PageWithVeryManyKeysGoesStraightIntoTheIndex)
{
    QString text;
    for (int i = 0; i < 1400; ++i)
        text += QStringLiteral("w%1 ").arg(i, 4, 10, QLatin1Char('0'));
    doc = FindOrCreateFolder(db, QStringLiteral("ตู้"), QStringLiteral("แฟ้ม"));
    const int pageNo = AddPageImage(db, doc, QByteArray("BM"));
    ASSERT_TRUE(StorePageText(db, doc, pageNo, QStringLiteral("desk"), QStringLiteral("sum"),
                              {text, {}, QStringLiteral("test"), QStringLiteral("eng")}));
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERMNEW")), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM")), 1400);
    for (const char *word : {"w0000", "w0731", "w1399"})
        EXPECT_EQ(Found(db, QString::fromLatin1(word)).size(), 1) << word;
    EXPECT_TRUE(Found(db, QStringLiteral("w1400")).isEmpty());
}

// An archive whose store procedure came from a program that put every key
// straight into the index: the upgrade replaces it and adds what it lacks,
// and the pages stored before and after are found together.
TEST_F(TextSearch, StoreProcedureOfAnEarlierProgramIsReplacedByTheUpgrade)
{
    QString earlier;
    for (const QString &st : SplitScript(PageTextSchema()))
        if (st.startsWith(QLatin1String("CREATE OR ALTER PROCEDURE PAGETEXT_STORE")))
            earlier = st;
    static const QRegularExpression waits(QStringLiteral("IF \\(COALESCE\\(OCTET_LENGTH.*?VALUES \\(:ID, :TERMS\\);"),
                                          QRegularExpression::DotMatchesEverythingOption);
    ASSERT_TRUE(waits.match(earlier).hasMatch()) << earlier.toStdString();
    earlier.replace(waits, QStringLiteral("INSERT INTO PAGETERM (TERM, PAGEID) SELECT K.TERM, :ID FROM "
                                          "PAGETERM_KEYS(:TERMS) K;"));
    earlier.remove(QStringLiteral("DELETE FROM PAGETERMNEW WHERE PAGEID = :ID;"));
    // Longer than the part of a procedure's text the comparison reads.
    earlier.replace(QStringLiteral("\nAS\n"),
                    QStringLiteral("\nAS\n/* %1 */\n").arg(QString(9000, QLatin1Char('x'))));
    db.ExecuteImmediate(earlier);
    db.ExecuteImmediate(QStringLiteral("DROP PROCEDURE PAGETERM_MERGE"));
    db.ExecuteImmediate(QStringLiteral("DROP TABLE PAGETERMNEW"));
    EXPECT_FALSE(HasPageTextTables(db));

    Store({"ใบเสร็จ นครปฐม"});
    const int keys = CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM"));
    EXPECT_GT(keys, 0);
    EXPECT_EQ(Found(db, QStringLiteral("นครปฐม")).size(), 1);
    EXPECT_EQ(MergeNewKeys(db), 0);

    UpgradePageTextTables(db);
    EXPECT_TRUE(HasPageTextTables(db));
    Store({"ใบเสร็จ นครปฐม นครปฐม"});
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM")), keys);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERMNEW")), 1);
    EXPECT_EQ(Found(db, QStringLiteral("นครปฐม ใบเสร็จ")),
              QStringList({QStringLiteral("ตู้/แฟ้ม/2 (3): ใบเสร็จ นครปฐม นครปฐม"),
                           QStringLiteral("ตู้/แฟ้ม/1 (2): ใบเสร็จ นครปฐม")}));
}

// Keys made before sara i, ue and uee were folded into sara ii miss a loose
// query that holds one of them; the upgrade gives such pages today's keys
// from their stored text, once.
TEST_F(TextSearch, KeysOfTheFirstRulesAreRewrittenOnce)
{
    std::vector<int> pageNos = Store({"นายสมศักดิ์ ศิริวงศ์ ผู้ถือหุ้น", "ใบเสร็จ นครปฐม"});
    const QString query = QStringLiteral("ศิริวงศ์");
    ASSERT_EQ(Found(db, query).size(), 1);
    // The first page as the first rules keyed it: its keys with the upper
    // vowels as read (sara i kept, only the tone marks dropped).
    const int id = CountRows(db, QStringLiteral("SELECT PAGEID FROM PAGETEXT WHERE PAGENO = %1").arg(pageNos[0]));
    std::vector<fb::Connection::Statement> calls{{QStringLiteral("DELETE FROM PAGETERM WHERE PAGEID = ?"), {id}, {}},
                                                 {QStringLiteral("DELETE FROM PAGETERMNEW WHERE PAGEID = ?"), {id}, {}}};
    for (const char *key : {"นายสมศั", "สมศักด", "ศักดิ", "ศิริวงศ", "ริวงศ", "วงศ", "ผูถือหุน", "ถือหุน", "หุน"})
        calls.push_back({QStringLiteral("INSERT INTO PAGETERM (TERM, PAGEID) VALUES (?, ?)"),
                         {QString::fromUtf8(key).left(6).toUtf8(), id},
                         {}});
    calls.push_back({QStringLiteral("SELECT GEN_ID(GEN_PAGETERM_RULES, -GEN_ID(GEN_PAGETERM_RULES, 0)) FROM RDB$DATABASE"),
                     {},
                     {}});
    StoreConnection(db).ExecuteEach(calls);
    EXPECT_TRUE(Found(db, query).isEmpty()) << "the search must look the page up by its keys";

    EXPECT_EQ(RewriteEarlierKeys(db), 1);
    EXPECT_EQ(Found(db, query).size(), 1);
    EXPECT_EQ(Found(db, QStringLiteral("หุ้น")).size(), 1);
    EXPECT_EQ(Found(db, QStringLiteral("นครปฐม")).size(), 1) << "a page with today's keys is left alone";
    EXPECT_EQ(RewriteEarlierKeys(db), 0) << "done once an archive";
}

} // namespace
