// The words of the pages in a real embedded archive made from the schema:
// pages added, read by the real engine, found; changed, deleted; an archive
// made before the page text upgraded, and still used by the filing windows'
// own data module; reading stopped half-way and resumed; claims of two desks.
#include <gtest/gtest.h>

#include <QImage>

#include <set>

#include "formats/pageimage.h"
#include "platform/db/connectionimpl.h"
#include "platform/db/create.h"
#include "platform/db/database.h"
#include "schema/tambraschema.h"
#include "store/addpages.h"
#include "store/dmcenter.h"
#include "store/pagereader.h"
#include "store/pagetext.h"
#include "store/textsearch.h"
#include "tests/support/filingtables.h"
#include "tests/support/countrows.h"
#include "tests/support/tempdb.h"
#include "tests/support/textimage.h"
#include "tests/support/throws.h"

namespace {

// Renders the line as a real page image in the stored format, so the OCR engine has actual text to
// read.
QByteArray PageBytes(const QString &line)
{
    TDibGraphic page;
    page.Assign(RenderTextImage({line}, 1600));
    return PageImageBytes(page);
}

// A function-local static is made on first use and then kept for the whole run. Every reader in
// every test shares one engine.
TOcrEngine &Engine()
{
    static TOcrEngine engine;
    return engine;
}

QStringList Found(TIBDatabase &db, const QString &query, TMatchMode mode = TMatchMode::Loose)
{
    QStringList out;
    // Each hit becomes "cabinet/folder/page in folder": arg(Cabinet, Folder) fills %1 and %2, and
    // the next arg fills %3. Hits keep SearchPageText's order, so callers sort before comparing.
    for (const TSearchHit &h : SearchPageText(db, query, mode))
        out << QStringLiteral("%1/%2/%3").arg(h.Cabinet, h.Folder).arg(h.PageInFolder);
    return out;
}

class PageTextStore : public ::testing::Test {
protected:
    void SetUp() override { db.Path = folder.DatabasePath(); }
    void TearDown() override { db.Disconnect(); }

    // Reads pages until the reader reports NoneLeft. A Failed outcome ends the test with the
    // reader's error. Twenty rounds is far above the few pages any test adds, so reaching the end
    // means pages keep coming back. The ASSERT returns from this helper only.
    void ReadAll(const QString &desk = QStringLiteral("desk"))
    {
        TPageReader reader(db, Engine(), PageImageFromBytes, desk);
        for (int i = 0; i < 20; ++i) {
            TPageReader::TOutcome o = reader.ReadNext();
            if (o == TPageReader::TOutcome::NoneLeft)
                return;
            ASSERT_NE(o, TPageReader::TOutcome::Failed) << reader.Error().toStdString();
        }
        FAIL() << "pages were read again and again";
    }

    TempProgramFolder folder;
    TIBDatabase db;
};

TEST_F(PageTextStore, PagesAreReadAndFoundByTheirWords)
{
    int docA = FindOrCreateFolder(db, QStringLiteral("ตู้ที่ 1"), QStringLiteral("แฟ้มประชุม"));
    // A second call with the same cabinet and folder names returns the same folder, not a new one.
    EXPECT_EQ(FindOrCreateFolder(db, QStringLiteral("ตู้ที่ 1"), QStringLiteral("แฟ้มประชุม")), docA);
    int docB = FindOrCreateFolder(db, QStringLiteral("ตู้ที่ 2"), QStringLiteral("Invoices"));
    AddPageImage(db, docA, PageBytes(QStringLiteral("ประชุมที่จังหวัดเชียงใหม่ Invoice")));
    AddPageImage(db, docA, PageBytes(QStringLiteral("รายงานการเงิน กรุงเทพมหานคร")));
    AddPageImage(db, docB, PageBytes(QStringLiteral("Invoice for เชียงใหม่ Hotel")));
    // Three unread pages before reading and none after, with one PAGETEXT row per page.
    EXPECT_EQ(TPageReader::PagesLeft(db), 3);
    ReadAll();
    EXPECT_EQ(TPageReader::PagesLeft(db), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETEXT")), 3);

    struct Case {
        const char *query;
        TMatchMode mode;
        QStringList pages;
    };
    // Loose matching ignores case, a missing tone mark and sara i typed for sara ii; Exact does
    // not. Several words must all be on the same page, runs of spaces count as one, and only
    // spaces finds nothing. The last number is the page's place in its folder, so the second page
    // of folder A is 2.
    const Case cases[] = {
        {"เชียงใหม่", TMatchMode::Loose, {"ตู้ที่ 1/แฟ้มประชุม/1", "ตู้ที่ 2/Invoices/1"}},
        {"เชียงใหม", TMatchMode::Loose, {"ตู้ที่ 1/แฟ้มประชุม/1", "ตู้ที่ 2/Invoices/1"}}, // no tone mark typed
        {"เชียงใหม", TMatchMode::Exact, {}},                                          // exact wants it
        {"เชียงใหม่", TMatchMode::Exact, {"ตู้ที่ 1/แฟ้มประชุม/1", "ตู้ที่ 2/Invoices/1"}},
        {"เชิยงใหม่", TMatchMode::Loose, {"ตู้ที่ 1/แฟ้มประชุม/1", "ตู้ที่ 2/Invoices/1"}}, // sara i for sara ii
        {"เชิยงใหม่", TMatchMode::Exact, {}},
        {"กรุงเทพ", TMatchMode::Loose, {"ตู้ที่ 1/แฟ้มประชุม/2"}},
        {"INVOICE", TMatchMode::Loose, {"ตู้ที่ 1/แฟ้มประชุม/1", "ตู้ที่ 2/Invoices/1"}},
        {"invoice ประชุม", TMatchMode::Loose, {"ตู้ที่ 1/แฟ้มประชุม/1"}}, // every word on the page
        {"hotel   เชียงใหม่", TMatchMode::Loose, {"ตู้ที่ 2/Invoices/1"}},
        {"ลำปาง", TMatchMode::Loose, {}},
        {"   ", TMatchMode::Loose, {}},
    };
    for (const Case &c : cases) {
        QStringList found = Found(db, QString::fromUtf8(c.query), c.mode);
        found.sort();
        EXPECT_EQ(found, c.pages) << c.query << (c.mode == TMatchMode::Exact ? " (exact)" : "");
    }
    std::vector<TSearchHit> hits = SearchPageText(db, QStringLiteral("กรุงเทพ"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].Snippet.contains(QStringLiteral("กรุงเทพ"))) << hits[0].Snippet.toStdString();

    // What the PDF export and the viewer read back: the text and its words.
    std::optional<TPageText> text = ReadPageText(db, hits[0].DocNo, hits[0].PageNo);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->Text.contains(QStringLiteral("กรุงเทพ")));
    EXPECT_FALSE(text->Words.empty());
    EXPECT_FALSE(text->Stale);
    EXPECT_EQ(text->Languages, QStringLiteral("tha+eng"));
    EXPECT_FALSE(ReadPageText(db, hits[0].DocNo, hits[0].PageNo + 1000));
}

TEST_F(PageTextStore, ChangedPageIsFoundByItsNewWordsOnlyAndDeletedPageIsGone)
{
    int doc = FindOrCreateFolder(db, QStringLiteral("ตู้"), QStringLiteral("แฟ้ม"));
    int page = AddPageImage(db, doc, PageBytes(QStringLiteral("ขอนแก่น Report")));
    int other = AddPageImage(db, doc, PageBytes(QStringLiteral("ประจวบคีรีขันธ์ Summary")));
    ReadAll();
    ASSERT_EQ(Found(db, QStringLiteral("ขอนแก่น")).size(), 1);
    // Their keys moved into the key index, as once enough pages are read.
    ASSERT_EQ(MergeNewKeys(db), 2);

    // Writing the same bytes again (a Save without a change) needs no reading.
    db.ExecuteImmediate(QStringLiteral("UPDATE IMAGEFILE SET IMAGES = IMAGES WHERE PAGENO = %1").arg(page));
    EXPECT_EQ(TPageReader::PagesLeft(db), 1);
    {
        TPageReader reader(db, Engine(), PageImageFromBytes, QStringLiteral("desk"));
        EXPECT_EQ(reader.ReadNext(), TPageReader::TOutcome::Unchanged);
        EXPECT_EQ(reader.ReadNext(), TPageReader::TOutcome::NoneLeft);
    }

    // A new image on the page, as the viewer's Save writes it.
    TIBQuery edit(&db);
    edit.SelectSQL = QStringLiteral("SELECT DOCNO, PAGENO, IMAGES FROM IMAGEFILE WHERE PAGENO = %1").arg(page);
    edit.ModifySQL = QStringLiteral("UPDATE IMAGEFILE SET IMAGES = :IMAGES WHERE DOCNO = :OLD_DOCNO AND "
                                    "PAGENO = :OLD_PAGENO");
    edit.DeleteSQL = QStringLiteral("DELETE FROM IMAGEFILE WHERE DOCNO = :OLD_DOCNO AND PAGENO = :OLD_PAGENO");
    edit.Open();
    edit.Edit();
    edit.FieldByName(QStringLiteral("IMAGES"))->SetAsBytes(PageBytes(QStringLiteral("นครราชสีมา Budget")));
    edit.Post();
    // As soon as the new image is posted, the old text is marked stale, before any reading.
    EXPECT_TRUE(ReadPageText(db, doc, page)->Stale);
    ReadAll();
    EXPECT_EQ(Found(db, QStringLiteral("นครราชสีมา")).size(), 1);
    EXPECT_TRUE(Found(db, QStringLiteral("ขอนแก่น")).isEmpty());
    EXPECT_TRUE(Found(db, QStringLiteral("report")).isEmpty());
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETEXT")), 2);
    // Counts one page's index keys in the table put into %1. After the reread, PAGETERM must hold
    // none for the page and PAGETERMNEW exactly one, until the merge moves it.
    const QString keysOfPage = QStringLiteral("SELECT COUNT(*) FROM %1 K JOIN PAGETEXT P ON P.PAGEID = K.PAGEID "
                                              "WHERE P.PAGENO = %2");
    EXPECT_EQ(CountRows(db, keysOfPage.arg(QStringLiteral("PAGETERM")).arg(page)), 0) << "keys of the old image left";
    EXPECT_EQ(CountRows(db, keysOfPage.arg(QStringLiteral("PAGETERMNEW")).arg(page)), 1);
    ASSERT_EQ(MergeNewKeys(db), 1);

    // Deleting a page takes its text and index keys with it.
    int keysBefore = CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM"));
    edit.Delete();
    EXPECT_TRUE(Found(db, QStringLiteral("นครราชสีมา")).isEmpty());
    EXPECT_EQ(Found(db, QStringLiteral("ประจวบคีรีขันธ์")).size(), 1) << ReadPageText(db, doc, other)->Text.toStdString();
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETEXT")), 1);
    EXPECT_LT(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERM")), keysBefore);
    for (const char *keys : {"PAGETERM", "PAGETERMNEW"})
        EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM %1 T WHERE NOT EXISTS "
                                               "(SELECT 1 FROM PAGETEXT P WHERE P.PAGEID = T.PAGEID)")
                                    .arg(QLatin1String(keys))),
                  0)
            << keys;
    (void)other;
}

TEST_F(PageTextStore, ReadingStoppedHalfWayResumesWhereItStopped)
{
    int doc = FindOrCreateFolder(db, QStringLiteral("ตู้"), QStringLiteral("แฟ้ม"));
    const char *lines[] = {"สงขลา one", "ลำปาง two", "ระยอง three", "อุดรธานี four"};
    for (const char *l : lines)
        AddPageImage(db, doc, PageBytes(QString::fromUtf8(l)));
    {
        TPageReader first(db, Engine(), PageImageFromBytes, QStringLiteral("desk-1"));
        ASSERT_EQ(first.ReadNext(), TPageReader::TOutcome::Read);
        ASSERT_EQ(first.ReadNext(), TPageReader::TOutcome::Read);
        std::atomic<bool> stop{true}; // the program closes while a page is being read
        // The stop flag is set before the call, so the third page is abandoned. Its claim must be
        // released, leaving two pages for the next desk.
        EXPECT_EQ(first.ReadNext(&stop), TPageReader::TOutcome::Stopped);
    }
    EXPECT_EQ(TPageReader::PagesLeft(db), 2);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGECLAIM")), 0) << "a stopped page is given back";
    ReadAll(QStringLiteral("desk-2")); // the next start
    EXPECT_EQ(TPageReader::PagesLeft(db), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETEXT")), 4);
    EXPECT_EQ(Found(db, QStringLiteral("อุดรธานี")).size(), 1);
    EXPECT_EQ(Found(db, QStringLiteral("สงขลา")).size(), 1);
}

TEST_F(PageTextStore, TwoDesksNeverClaimTheSamePage)
{
    int doc = FindOrCreateFolder(db, QStringLiteral("ตู้"), QStringLiteral("แฟ้ม"));
    for (int i = 0; i < 3; ++i)
        AddPageImage(db, doc, QByteArray("BM not read here"));
    TIBDatabase other; // a second connection: another desk
    other.Path = db.Path;
    // Calls the claim procedure directly and takes its second output as the claimed page number. A
    // missing or null output gives 0, meaning nothing was claimed. The page bytes are never read
    // here, only claimed.
    auto claim = [](TIBDatabase &d, const QString &desk, int lease) {
        d.Connect();
        fb::Values r = d.impl()->conn.Execute(QStringLiteral("EXECUTE PROCEDURE PAGETEXT_CLAIM(?, ?)"), {desk, lease});
        return r.size() < 2 || r[1].isNull() ? 0 : r[1].toInt();
    };
    std::set<int> claimed;
    for (int i = 0; i < 3; ++i) {
        // Claims alternate between the two connections, desk A on db and desk B on other, and each
        // must get a page no other claim has.
        TIBDatabase &d = i % 2 ? other : db;
        int p = claim(d, i % 2 ? QStringLiteral("B") : QStringLiteral("A"), 600);
        ASSERT_NE(p, 0);
        EXPECT_TRUE(claimed.insert(p).second) << "page " << p << " claimed twice";
    }
    EXPECT_EQ(claim(other, QStringLiteral("B"), 600), 0) << "every page is being read";
    // A desk that died: its claims lapse after the lease and another takes them.
    EXPECT_NE(claim(other, QStringLiteral("B"), 0), 0);
    other.Disconnect();
}

TEST(PageTextUpgrade, OldArchiveIsUpgradedOnceAndStillServesTheFilingWindows)
{
    TempProgramFolder folder(false);
    TIBDatabase db;
    db.Path = folder.DatabasePath();
    // Only the base schema is run, so the page text tables are absent. Search must throw an
    // "unavailable" error, and reading text gives nothing.
    CreateDatabase(db); // an archive made before the page text existed
    db.Connect();
    ExecuteScript(db, TambraSchema());
    EXPECT_FALSE(HasPageTextTables(db));
    EXPECT_TRUE(
        ThrowsContaining<EDatabaseError>([&] { SearchPageText(db, QStringLiteral("เชียงใหม่")); }, "unavailable"));
    EXPECT_FALSE(ReadPageText(db, 1, 1));

    UpgradePageTextTables(db);
    EXPECT_TRUE(HasPageTextTables(db));
    // A second upgrade finds the tables in place and must change and throw nothing.
    UpgradePageTextTables(db); // again: nothing to do, nothing fails
    EXPECT_TRUE(SearchPageText(db, QStringLiteral("เชียงใหม่")).empty());
    int doc = FindOrCreateFolder(db, QStringLiteral("ตู้"), QStringLiteral("แฟ้ม"));
    int page = AddPageImage(db, doc, PageBytes(QStringLiteral("Invoice")));
    // A hand-made result stands in for the engine, so this test needs no OCR.
    TOcrResult read{QStringLiteral("Invoice"), {}, QStringLiteral("test"), QStringLiteral("eng")};
    ASSERT_TRUE(StorePageText(db, doc, page, QStringLiteral("desk"), PageImageSum("x"), read));
    db.Disconnect();

    // The filing windows' data module, which knows nothing of the page text:
    // a new page, a changed page, a deleted folder and emptying the store.
    TdmCenter dm;
    // A data module that knows nothing of page text edits one page, adds one and deletes the
    // folder. The archive must still mark the edited page stale and drop its text with the folder.
    // Emptying the store must also run with the page text tables present.
    OpenFilingTables(dm, folder.DatabasePath());
    ASSERT_FALSE(dm.ImageFileTable.IsEmpty());
    dm.ImageFileTable.Edit();
    dm.ImageFileTableIMAGES->SetAsBytes(QByteArray("BM changed"));
    dm.ImageFileTable.Post();
    dm.ImageFileTable.Insert();
    dm.ImageFileTableIMAGES->SetAsBytes(QByteArray("BM new"));
    dm.ImageFileTable.Post();
    EXPECT_EQ(CountRows(dm.dbTambra, QStringLiteral("SELECT COUNT(*) FROM IMAGEFILE")), 2);
    EXPECT_TRUE(ReadPageText(dm.dbTambra, doc, page)->Stale);
    dm.DocumentTable.Delete();
    EXPECT_EQ(CountRows(dm.dbTambra, QStringLiteral("SELECT COUNT(*) FROM PAGETEXT")), 0);
    dm.spClearAllData.ExecProc();
}

TEST(PageWords, LinesKeepEveryFieldOfEveryWord)
{
    std::vector<TOcrWord> words{{QStringLiteral("เชียงใหม่"), QRect(10, 20, 30, 40), 91.5f},
                                {QStringLiteral("a\tb"), QRect(0, 0, 1, 1), 0.f},
                                {QStringLiteral("Invoice"), QRect(1200, 3300, 250, 60), 100.f}};
    // Words written as lines and read back keep their text, box and confidence. A tab inside a
    // word's text turns into a space.
    std::vector<TOcrWord> back = WordsFromLines(WordsToLines(words));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1].Text, QStringLiteral("a b")); // a tab would split the line
    EXPECT_EQ(back[2], words[2]);
    // The line with a non-number among its fields and the empty line are dropped. Only the
    // well-formed line gives a word.
    EXPECT_TRUE(WordsFromLines(QStringLiteral("1\t2\tbad\n\n1\t2\t3\t4\t5\tok\n")).size() == 1);
}

} // namespace
