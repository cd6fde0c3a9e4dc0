// The filing store on a real embedded database made from the schema.
#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <QDate>

#include <memory>

#include "store/dmcenter.h"
#include "tests/support/archivetest.h"
#include "tests/support/tempdb.h"

namespace {

// Fixture over ArchiveTest. Every test starts with the filing tables open on a fresh archive. The
// pending-edits test calls SetUp again after dm.reset(), so SetUp must build a new data module
// over the same archive on a second call.
class FilingStore : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        OpenFilingTables();
    }

    // Posts a folder under whichever cabinet is current in GroupFileTable, because DocumentTable
    // takes its cabinet from there. The new folder is left as the current row, so AddPage then
    // files into it.
    void AddFolder(const QString &name)
    {
        dm->DocumentTable.Insert();
        dm->DocumentTableDESCRIPT->SetAsString(name);
        dm->DocumentTable.Post();
    }
    // Adds a page to the current folder. The number is read from the row after Post, which is
    // still the new page.
    int64_t AddPage(const QByteArray &bytes = QByteArray("BM page"))
    {
        dm->ImageFileTable.Insert();
        dm->ImageFileTableIMAGES->SetAsBytes(bytes);
        dm->ImageFileTable.Post();
        return dm->ImageFileTablePAGENO->AsInteger();
    }
    // Reads each row by index through RowValue and never calls First or Next. The current record,
    // and the detail tables that follow it, stay where they were.
    QStringList Names(TDataSet &ds, TField *f)
    {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.RowValue(r, f->Index()).toString();
        return out;
    }
    // Closes the details before their masters, then opens them again. Later checks then read what
    // the archive stored rather than rows still held in the data sets.
    void Reopen()
    {
        dm->ImageFileTable.Close();
        dm->DocumentTable.Close();
        dm->GroupFileTable.Close();
        OpenFilingTables();
    }
};

TEST_F(FilingStore, NewFolderTakesItsDefaultsAndTheCurrentCabinet)
{
    AddCabinet("ตู้ที่หนึ่ง");
    AddCabinet("ตู้ที่สอง");
    // Locate gets the field name in lower case here and in upper case after Reopen; both spellings
    // must find the row.
    ASSERT_TRUE(dm->GroupFileTable.Locate("descript", "ตู้ที่สอง"));
    int64_t cabinet = dm->GroupFileTableGROUPID->AsInteger();

    // Insert alone fills every default checked below. The cabinet comes from the second cabinet
    // just located, and DOCNO is already positive before Post.
    dm->DocumentTable.Insert();
    EXPECT_EQ(dm->DocumentTable.State(), dsInsert);
    EXPECT_EQ(dm->DocumentTableGROUPID->AsInteger(), cabinet);
    EXPECT_EQ(dm->DocumentTablePASSWD->AsString(), "470");
    EXPECT_EQ(dm->DocumentTableISPASSWD->AsString(), "N");
    // ONDATE must be today at exactly midnight, but DOCDATE is compared by date only, so it may
    // carry a time of day.
    EXPECT_EQ(dm->DocumentTableONDATE->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(dm->DocumentTableDOCDATE->AsDateTime().date(), QDate::currentDate());
    EXPECT_EQ(dm->DocumentTableCOUNTPAGE->AsInteger(), 0);
    EXPECT_GT(dm->DocumentTableDOCNO->AsInteger(), 0);
    dm->DocumentTableDESCRIPT->SetAsString("แฟ้ม");
    dm->DocumentTable.Post();

    // The same defaults must come back from storage, not just sit in the unposted row.
    Reopen();
    ASSERT_TRUE(dm->GroupFileTable.Locate("DESCRIPT", "ตู้ที่สอง"));
    ASSERT_EQ(dm->DocumentTable.RecordCount(), 1);
    EXPECT_EQ(dm->DocumentTablePASSWD->AsString(), "470");
    EXPECT_EQ(dm->DocumentTableONDATE->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

TEST_F(FilingStore, PagesTakeTheFolderFromTheMasterAndNumbersNeverComeBack)
{
    AddCabinet("ตู้");
    AddFolder("ก");
    int64_t folderA = dm->DocumentTableDOCNO->AsInteger();
    int64_t p1 = AddPage();
    EXPECT_EQ(dm->ImageFileTableDOCNO->AsInteger(), folderA);
    int64_t p2 = AddPage();
    AddFolder("ข");
    int64_t folderB = dm->DocumentTableDOCNO->AsInteger();
    // The page list already follows the new current folder, which has no pages yet.
    EXPECT_EQ(dm->ImageFileTable.RecordCount(), 0);
    int64_t p3 = AddPage();
    EXPECT_EQ(dm->ImageFileTableDOCNO->AsInteger(), folderB);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);

    // Deleting the highest page and adding another must give a larger number. A number taken as
    // the current maximum plus one would return p3 here.
    dm->ImageFileTable.Delete(); // p3, the last number given
    int64_t p4 = AddPage();
    EXPECT_GT(p4, p3) << "a deleted page's number was given again";
}

// Sixty characters against a 50-character column. The cabinet name is cut in the field before any
// reopen, and both names come back cut after it.
TEST_F(FilingStore, LongNamesAreCutToTheirColumn)
{
    const QString sixty = QString(QStringLiteral("กขคงจฉชซฌญ")).repeated(6);
    ASSERT_EQ(sixty.size(), 60);
    AddCabinet(sixty);
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), sixty.left(50));
    AddFolder(sixty);
    Reopen();
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), sixty.left(50));
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), sixty.left(50));
}

// The name is 53 code points. A plain cut at 50 keeps 48 consonants plus "น" and its tone mark.
// The expected result drops that whole cluster, leaving only the 48 consonants, so the cut steps
// back to the cluster's start.
TEST_F(FilingStore, ThaiNamesAreCutBetweenCharacterClustersAsStored)
{
    // 48 consonants and "น้ำ" (water): cutting at 50 code points would keep
    // "น้" and change the word.
    const QString name = QStringLiteral("ก").repeated(48) + QStringLiteral("น้ำใส");
    AddCabinet(name);
    Reopen();
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("ก").repeated(48));
}

TEST_F(FilingStore, NamesWithControlCharactersAreRefused)
{
    AddCabinet(QStringLiteral("ตู้เดิม"));
    const QString bad[] = {
        QString(QStringLiteral("ตู้")) + QChar(0) + QStringLiteral("ใหม่"),
        QStringLiteral("ตู้\x1bใหม่"),
        QStringLiteral("ตู้\tใหม่"),
        QStringLiteral("ตู้\r\nใหม่"),
    };
    // Each name must throw in SetAsString itself, naming the code point, and leave the old value
    // in the field. Cancel returns the table to browsing so the next name starts from a clean
    // Edit.
    for (const QString &name : bad) {
        SCOPED_TRACE(name.toStdString());
        dm->GroupFileTable.Edit();
        EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { dm->GroupFileTableDESCRIPT->SetAsString(name); },
                                                     "cannot hold the control character U+"));
        EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("ตู้เดิม"));
        dm->GroupFileTable.Cancel();
    }
    // None of the refused names reached the archive.
    Reopen();
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("ตู้เดิม"));
}

TEST_F(FilingStore, ListsFollowTheCurrentCabinetAndFolder)
{
    AddCabinet("ก");
    AddFolder("ก-1");
    AddPage();
    AddPage();
    AddFolder("ก-2");
    AddPage();
    AddCabinet("ข");
    AddFolder("ข-1");
    Reopen();

    // Moving the cabinet refilters the folder list, and the current folder refilters the pages.
    // Under "ก", folder "ก-1" shows its two pages and "ก-2" its one.
    ASSERT_TRUE(dm->GroupFileTable.Locate("DESCRIPT", "ก"));
    EXPECT_EQ(Names(dm->DocumentTable, dm->DocumentTableDESCRIPT), QStringList({"ก-1", "ก-2"}));
    ASSERT_TRUE(dm->DocumentTable.Locate("DESCRIPT", "ก-1"));
    EXPECT_EQ(dm->ImageFileTable.RecordCount(), 2);
    dm->DocumentTable.Next();
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), "ก-2");
    EXPECT_EQ(dm->ImageFileTable.RecordCount(), 1);

    // Next on the cabinet moves both lists. Folder "ข-1" has no pages, so the page list is empty.
    dm->GroupFileTable.Next();
    EXPECT_EQ(Names(dm->DocumentTable, dm->DocumentTableDESCRIPT), QStringList({"ข-1"}));
    EXPECT_EQ(dm->ImageFileTable.RecordCount(), 0);
}

TEST_F(FilingStore, NamesSortInThaiDictionaryOrder)
{
    for (const char *name : {"ขวด", "ไก่", "กา", "แกะ", "เกาะ"})
        AddCabinet(QString::fromUtf8(name));
    Reopen();
    // Plain code-point order would give กา, ขวด, เกาะ, แกะ, ไก่, since ข (U+0E02) sorts before the
    // leading vowels at U+0E40 and above. The expected order skips the leading vowel, so every ก
    // word comes before ขวด.
    EXPECT_EQ(Names(dm->GroupFileTable, dm->GroupFileTableDESCRIPT), QStringList({"กา", "เกาะ", "แกะ", "ไก่", "ขวด"}));
}

TEST_F(FilingStore, EmptyRequiredFieldIsRefusedAndTheRowStaysInEditing)
{
    dm->GroupFileTable.Insert();
    // The message uses the field's Thai display label, not its column name.
    EXPECT_TRUE(Throws<EDatabaseError>([&] { dm->GroupFileTable.Post(); }, "Field 'ชื่อตู้เก็บเอกสาร' must have a value"))
        << "an empty cabinet name was posted";
    // The failed Post leaves the row in insert, so the user can type a name and post again without
    // losing the row.
    EXPECT_EQ(dm->GroupFileTable.State(), dsInsert);
    dm->GroupFileTableDESCRIPT->SetAsString("ตู้");
    dm->GroupFileTable.Post();
    EXPECT_EQ(dm->GroupFileTable.State(), dsBrowse);
}

TEST_F(FilingStore, PendingEditsArePostedWhenTheDataModuleGoes)
{
    AddCabinet("ตู้");
    AddFolder("แฟ้ม");
    dm->GroupFileTable.Edit();
    dm->GroupFileTableDESCRIPT->SetAsString("ตู้ใหม่");
    dm->DocumentTable.Edit();
    dm->DocumentTableDESCRIPT->SetAsString("แฟ้มใหม่");
    // Three tables are left mid-edit, one with a new page never posted. Destroying the data module
    // must post all three; SetUp then reads them through a new module.
    dm->ImageFileTable.Insert();
    dm->ImageFileTableIMAGES->SetAsBytes("BM pending");
    dm.reset();

    SetUp();
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), "ตู้ใหม่");
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), "แฟ้มใหม่");
    ASSERT_EQ(dm->ImageFileTable.RecordCount(), 1);
    EXPECT_EQ(dm->ImageFileTableIMAGES->AsBytes(), QByteArray("BM pending"));
}

TEST_F(FilingStore, PageCountFollowsPagesWhateverTheClientWrites)
{
    AddCabinet("ตู้");
    AddFolder("แฟ้ม");
    AddPage();
    AddPage();
    AddPage();
    // Refresh is needed to see the count the archive keeps. COUNTPAGE is not raised in the client
    // row by AddPage.
    dm->DocumentTable.Refresh();
    EXPECT_EQ(dm->DocumentTableCOUNTPAGE->AsInteger(), 3);
    dm->ImageFileTable.First();
    dm->ImageFileTable.Delete();
    // A stale count written back by the folder update does not stick.
    dm->DocumentTable.Edit();
    // The client writes the old count of 3 after one page was deleted. The stored count still
    // follows the two pages left, and the description from the same update survives.
    dm->DocumentTableCOUNTPAGE->SetAsInteger(3);
    dm->DocumentTable.Post();
    dm->DocumentTable.Refresh();
    EXPECT_EQ(dm->DocumentTableCOUNTPAGE->AsInteger(), 2);
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), "แฟ้ม");
}

TEST_F(FilingStore, PageBytesComeBackExactly)
{
    AddCabinet("ตู้");
    AddFolder("แฟ้ม");
    // The page is just over 3 MiB with bytes that change along its length. A cut, padded or
    // reordered read would then differ from the original.
    QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((static_cast<uint32_t>(i) * 7919u) >> 3);
    AddPage(bytes);
    AddPage(QByteArray("BM"));
    Reopen();
    ASSERT_EQ(dm->ImageFileTable.RecordCount(), 2);
    dm->ImageFileTable.First();
    EXPECT_EQ(dm->ImageFileTableIMAGES->AsBytes(), bytes);
    // BlobSize must agree with the full length, 3145745 bytes.
    EXPECT_EQ(dm->ImageFileTableIMAGES->BlobSize(), bytes.size());
    dm->ImageFileTable.Next();
    EXPECT_EQ(dm->ImageFileTableIMAGES->AsBytes(), QByteArray("BM"));
}

// Pages read one after the other into one array (as the viewer walks a
// folder): each page's bytes exactly, in the array's own memory while it is
// big enough, never written into bytes the array shares with another, and
// the edited bytes of a page not yet posted.
TEST_F(FilingStore, PagesReadIntoOneArrayKeepItsMemory)
{
    AddCabinet("ตู้");
    AddFolder("แฟ้ม");
    auto pattern = [](qsizetype size, uint32_t seed) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((static_cast<uint32_t>(i) * 7919u + seed) >> 3);
        return bytes;
    };
    // other is 3 bytes shorter than big, and small is far shorter. Both fit in the memory the
    // array grew to while reading big.
    const QByteArray big = pattern(2 * 1024 * 1024 + 5, 1), small("BM small"), other = pattern(big.size() - 3, 2);
    AddPage(big);
    AddPage(small);
    AddPage(other);
    Reopen();
    dm->ImageFileTable.First();
    QByteArray into;
    dm->ImageFileTableIMAGES->ReadBlobInto(into);
    EXPECT_EQ(into, big);
    const char *memory = into.constData();
    dm->ImageFileTable.Next();
    dm->ImageFileTableIMAGES->ReadBlobInto(into);
    EXPECT_EQ(into, small);
    dm->ImageFileTable.Next();
    dm->ImageFileTableIMAGES->ReadBlobInto(into);
    EXPECT_EQ(into, other);
    // After reading big, small, then other, the array must still use the memory it first grew.
    // Reading is expected to reuse capacity rather than allocate a new buffer each time.
    EXPECT_EQ(into.constData(), memory) << "a page of fitting size got fresh memory";

    // kept shares its bytes with into through QByteArray's implicit sharing. The next read must
    // detach before writing, or kept would change under it.
    const QByteArray kept = into;
    dm->ImageFileTable.First();
    dm->ImageFileTableIMAGES->ReadBlobInto(into);
    EXPECT_EQ(into, big);
    EXPECT_EQ(kept, other) << "bytes shared with another array were overwritten";

    // Reading while in Edit must give the new bytes set in the field, not the stored ones. After
    // Cancel it must give the stored ones again.
    dm->ImageFileTable.Edit();
    dm->ImageFileTableIMAGES->SetAsBytes("BM edited");
    dm->ImageFileTableIMAGES->ReadBlobInto(into);
    EXPECT_EQ(into, QByteArray("BM edited"));
    dm->ImageFileTable.Cancel();
    dm->ImageFileTableIMAGES->ReadBlobInto(into);
    EXPECT_EQ(into, big);
}

TEST_F(FilingStore, AFolderOfAThousandPagesOpensWithoutReadingThem)
{
    AddCabinet("ตู้");
    AddFolder("แฟ้มหนา");
    const int64_t docno = dm->DocumentTableDOCNO->AsInteger();
    // The thousand pages are inserted by one server-side block, with numbers from GEN_PAGENO. The
    // data module never loads their images.
    dm->dbTambra.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                       "INSERT INTO IMAGEFILE VALUES (%1, GEN_ID(GEN_PAGENO, 1), 'BM page'); I = I + 1; END END")
            .arg(docno));
    const int64_t before = dm->dbTambra.BlobsRead();
    Reopen();
    EXPECT_EQ(dm->ImageFileTable.RecordCount(), 1000);
    // Last and BlobSize on the final page must not raise BlobsRead. "BM page" is 7 bytes, so the
    // size comes without reading the blob. Only AsBytes reads exactly one blob.
    dm->ImageFileTable.Last();
    EXPECT_EQ(dm->ImageFileTableIMAGES->BlobSize(), 7);
    EXPECT_EQ(dm->dbTambra.BlobsRead(), before) << "opening the folder or sizing a page read its pages";
    EXPECT_EQ(dm->ImageFileTableIMAGES->AsBytes(), QByteArray("BM page"));
    EXPECT_EQ(dm->dbTambra.BlobsRead(), before + 1);
}

TEST_F(FilingStore, DeletingAFolderTakesItsAttachedFilesAndClearAllEmptiesEverything)
{
    AddCabinet("ตู้");
    AddFolder("แฟ้ม");
    AddPage();
    // OtherFileTable lists one folder's files through its DOCNO parameter. A new row takes that
    // DOCNO and the default name and type checked below.
    dm->OtherFileTable.SetParam("DOCNO", dm->DocumentTableDOCNO->Value());
    dm->OtherFileTable.Open();
    dm->OtherFileTable.Insert();
    EXPECT_EQ(dm->OtherFileTableFILENAME->AsString(), "ใส่รายละเอียดของไฟล์ที่เก็บ");
    EXPECT_EQ(dm->OtherFileTableFILETYPE->AsString(), "XXX");
    EXPECT_EQ(dm->OtherFileTableDOCNO->AsInteger(), dm->DocumentTableDOCNO->AsInteger());
    dm->OtherFileTable.Post();
    dm->OtherFileTable.Close();

    int64_t docno = dm->DocumentTableDOCNO->AsInteger();
    // The folder is deleted before its file list is reopened with the old DOCNO. An empty list
    // shows its attached file went with it.
    dm->DocumentTable.Delete();
    dm->OtherFileTable.SetParam("DOCNO", QVariant(qlonglong(docno)));
    dm->OtherFileTable.Open();
    EXPECT_TRUE(dm->OtherFileTable.IsEmpty());
    dm->OtherFileTable.Close();

    AddFolder("อีกแฟ้ม");
    int64_t lastDoc = dm->DocumentTableDOCNO->AsInteger();
    // spClearAllData empties every table but must keep the generators counting. A new folder
    // afterwards gets a DOCNO above any given before.
    dm->spClearAllData.ExecProc();
    Reopen();
    EXPECT_TRUE(dm->GroupFileTable.IsEmpty());
    EXPECT_TRUE(dm->DocumentTable.IsEmpty());
    AddCabinet("ใหม่");
    AddFolder("ใหม่");
    EXPECT_GT(dm->DocumentTableDOCNO->AsInteger(), lastDoc) << "generators restarted after emptying";
}

TEST(FilingStoreMissing, MissingDatabaseIsReportedNotCrashedOn)
{
    // TempProgramFolder(false) gives a path with no archive behind it.
    TempProgramFolder empty(false);
    TdmCenter dm;
    dm.DatabasePath = empty.DatabasePath();
    // The error must name TAMBRA.GDB. The failed open must leave the table inactive and the
    // connection closed, and a second table must fail the same way.
    EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { dm.GroupFileTable.Open(); }, "TAMBRA.GDB"))
        << "opened a database that does not exist";
    EXPECT_FALSE(dm.GroupFileTable.Active());
    EXPECT_FALSE(dm.dbTambra.Connected());
    EXPECT_THROW(dm.DocumentTable.Open(), EDatabaseError);
}

} // namespace
