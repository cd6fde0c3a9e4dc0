// The dataset layer's own rules, on a real embedded database.
#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <functional>

#include "platform/db/create.h"
#include "platform/db/database.h"
#include "platform/db/fbconnection.h"
#include "tests/support/tempdb.h"

namespace {

// Each :NAME outside quotes and comments becomes ?, and the names are collected in order and
// upper-cased, so :descript is listed as DESCRIPT. Colons inside '12:30', ':NOT' and a block
// comment are left alone.
TEST(NamedParams, BecomePositionalOutsideStringsAndComments)
{
    struct Case {
        const char *sql, *expected, *names;
    } cases[] = {
        {"SELECT * FROM DOCUMENT WHERE GROUPID=:GROUPID ORDER BY DESCRIPT",
         "SELECT * FROM DOCUMENT WHERE GROUPID=? ORDER BY DESCRIPT", "GROUPID"},
        {"INSERT INTO G( GROUPID, /*PK*/ DESCRIPT) VALUES ( :GROUPID, :descript)",
         "INSERT INTO G( GROUPID, /*PK*/ DESCRIPT) VALUES ( ?, ?)", "GROUPID,DESCRIPT"},
        {"UPDATE T SET A = ':NOT' WHERE B = :OLD_B /* :NO */", "UPDATE T SET A = ':NOT' WHERE B = ? /* :NO */",
         "OLD_B"},
        {"SELECT CAST(X AS TIME) FROM T WHERE Y = '12:30'", "SELECT CAST(X AS TIME) FROM T WHERE Y = '12:30'", ""},
    };
    for (const Case &c : cases) {
        QStringList names;
        EXPECT_EQ(fb::ConvertNamedParams(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.expected));
        EXPECT_EQ(names.join(','), QString::fromUtf8(c.names)) << c.sql;
    }
}

// Comments are dropped, SET TERM switches the terminator so the procedure keeps its inner
// semicolon, SET TERM and COMMIT are not returned, a semicolon inside quotes does not split, and
// each statement loses its terminator: three statements in all.
TEST(Script, SplitsOnTheCurrentTerminator)
{
    QStringList s = SplitScript(QStringLiteral(
        "/* head */\nCREATE TABLE A (X INTEGER);\n-- note\nSET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN DELETE FROM A; END^\nSET TERM ; ^\nINSERT INTO A VALUES (';');\nCOMMIT;\n"));
    ASSERT_EQ(s.size(), 3) << s.join(" | ").toStdString();
    EXPECT_EQ(s[0], "CREATE TABLE A (X INTEGER)");
    EXPECT_EQ(s[1], "CREATE PROCEDURE P AS BEGIN DELETE FROM A; END");
    EXPECT_EQ(s[2], "INSERT INTO A VALUES (';')");
}

// Each test starts on a temporary database with four rows added through the dataset; closing and
// reopening reloads them from the server in DESCRIPT order.
class Dataset : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Path = folder.DatabasePath();
        q.Name = "q";
        q.SelectSQL = "SELECT * FROM GROUPFILE ORDER BY DESCRIPT";
        q.InsertSQL = "INSERT INTO GROUPFILE (GROUPID, DESCRIPT) VALUES (:GROUPID, :DESCRIPT)";
        q.ModifySQL = "UPDATE GROUPFILE SET DESCRIPT = :DESCRIPT WHERE GROUPID = :OLD_GROUPID";
        q.DeleteSQL = "DELETE FROM GROUPFILE WHERE GROUPID = :OLD_GROUPID";
        // New rows take their key from the generator, so Append needs no GROUPID from the caller.
        q.OnNewRecord = [this](TDataSet &ds) { ds.FieldByName("GROUPID")->SetAsInteger(db.GenId("GEN_GROUPID")); };
        q.Open();
        for (const char *n : {"ก", "ข", "ค", "ง"})
            Add(QString::fromUtf8(n));
        q.Close();
        q.Open();
    }
    void Add(const QString &name)
    {
        q.Append();
        // Field lookup ignores case: descript finds DESCRIPT.
        q.FieldByName("descript")->SetAsString(name);
        q.Post();
    }
    QString Current() { return q.FieldByName("DESCRIPT")->AsString(); }

    TempProgramFolder folder;
    TIBDatabase db;
    TIBQuery q{&db};
};

// Deleting the second row leaves the third current; deleting the last leaves the new last one
// current. Insert adds a row to the count at once and Cancel takes it away; reopening shows two
// rows, so both deletes reached the server.
TEST_F(Dataset, DeleteMakesTheNextRowCurrentAndCancelDropsANewRow)
{
    ASSERT_TRUE(q.Locate("DESCRIPT", "ข"));
    q.Delete();
    EXPECT_EQ(Current(), "ค");
    q.Last();
    q.Delete();
    EXPECT_EQ(Current(), "ค") << "deleting the last row keeps the new last row current";
    q.Insert();
    EXPECT_EQ(q.RecordCount(), 3);
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.State(), dsBrowse);
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

// Under a filter the visible rows are not the buffered rows: removing one must
// leave every other visible row on its own values.
TEST_F(Dataset, RemovingARowUnderAFilterKeepsTheOtherRows)
{
    // Reads each visible row by index through RowValue, so the list reflects the filtered view
    // without moving the cursor.
    const auto visibleNames = [this] {
        QStringList names;
        int col = q.FieldByName("DESCRIPT")->Index();
        for (int row = 0; row < q.RecordCount(); ++row)
            names << q.RowValue(row, col).toString();
        return names.join(QLatin1Char(' '));
    };
    q.SetFilter([](TDataSet &ds) { return ds.FieldByName("DESCRIPT")->AsString() != "ข"; });
    ASSERT_EQ(visibleNames(), QStringLiteral("ก ค ง"));

    // The cases run in order on one dataset, each starting from the one before. SetRecNo counts
    // from 1, so SetRecNo(2) picks the second visible row.
    const struct {
        const char *name;
        std::function<void()> remove;
        const char *rowsAfter;
        const char *currentAfter;
    } cases[] = {
        {"cancel a new row before the second",
         [&] {
             q.SetRecNo(2);
             q.Insert();
             q.Cancel();
         },
         "ก ค ง", "ค"},
        {"cancel a new row at the end",
         [&] {
             q.Append();
             q.Cancel();
         },
         "ก ค ง", "ง"},
        {"delete the second",
         [&] {
             q.SetRecNo(2);
             q.Delete();
         },
         "ก ง", "ง"},
        {"delete the last",
         [&] {
             q.Last();
             q.Delete();
         },
         "ก", "ก"},
        {"delete the only one", [&] { q.Delete(); }, "", ""},
    };
    // From the three visible rows: both cancels leave them unchanged; deleting the second leaves
    // two with the next current; deleting the last leaves one; deleting that leaves none.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.remove();
        EXPECT_EQ(q.State(), dsBrowse);
        EXPECT_EQ(visibleNames(), QString::fromUtf8(c.rowsAfter));
        EXPECT_EQ(Current(), QString::fromUtf8(c.currentAfter));
    }
    // With nothing visible the cursor is at both ends at once.
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof() && q.Bof());
    q.SetFilter(nullptr);
    // Only the hidden row remains, since every visible one was deleted.
    EXPECT_EQ(visibleNames(), QStringLiteral("ข")) << "the hidden row stays in the buffer";
}

// Next posts a pending edit rather than dropping it; reopening proves the change reached the
// server.
TEST_F(Dataset, MovingWhileEditingPostsTheEdit)
{
    q.First();
    q.Edit();
    q.FieldByName("DESCRIPT")->SetAsString("กก");
    q.Next();
    EXPECT_EQ(q.State(), dsBrowse);
    q.Close();
    q.Open();
    EXPECT_EQ(Current(), "กก");
}

// A filter hides rows from the count and from Locate, and closing the dataset removes it: four
// rows after reopening.
TEST_F(Dataset, FilterHidesRowsUntilTheDatasetCloses)
{
    q.SetFilter([](TDataSet &ds) { return ds.FieldByName("DESCRIPT")->AsString() != "ข"; });
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_FALSE(q.Locate("DESCRIPT", "ข"));
    q.Close();
    q.Open();
    EXPECT_FALSE(q.Filtered());
    EXPECT_EQ(q.RecordCount(), 4);
}

// A row inserted behind the dataset's back appears after Refresh, and the same row stays current,
// found by its key rather than its position.
TEST_F(Dataset, RefreshKeepsTheCurrentRowByItsKey)
{
    ASSERT_TRUE(q.Locate("DESCRIPT", "ค"));
    db.ExecuteImmediate("INSERT INTO GROUPFILE VALUES (1000, 'กกก')");
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_EQ(Current(), "ค");
}

// When the new-record handler throws, Insert passes the error on and leaves the dataset browsing
// with its row count unchanged.
TEST_F(Dataset, AFailingNewRecordHandlerStartsNoRow)
{
    q.OnNewRecord = [this](TDataSet &) { db.GenId("NO_SUCH_GENERATOR"); };
    EXPECT_THROW(q.Insert(), EDatabaseError);
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(q.RecordCount(), 4);
}

// Copying the GROUPID of the second row forces a duplicate key; the error must name the primary
// key constraint, and the dataset stays in insert so the row can be corrected or cancelled.
TEST_F(Dataset, ServerErrorsCarryTheServerMessage)
{
    q.Insert();
    q.FieldByName("GROUPID")->SetAsInteger(q.RowValue(1, q.FieldByName("GROUPID")->Index()).toLongLong());
    q.FieldByName("DESCRIPT")->SetAsString("ซ้ำ");
    EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { q.Post(); }, "PK_GROUPFILE")) << "a duplicate key was posted";
    EXPECT_EQ(q.State(), dsInsert);
    q.Cancel();
}

// Disconnect closes every dataset on the connection; the two opens before share one connect, and
// opening again reconnects, so OnBeforeConnect runs twice.
TEST(Connection, DisconnectClosesEveryDataset)
{
    TempProgramFolder folder;
    TIBDatabase db;
    db.Path = folder.DatabasePath();
    int beforeConnect = 0;
    db.OnBeforeConnect = [&] { ++beforeConnect; };
    TIBQuery a(&db), b(&db);
    a.SelectSQL = "SELECT * FROM GROUPFILE";
    b.SelectSQL = "SELECT * FROM DOCUMENT";
    a.Open();
    b.Open();
    EXPECT_EQ(beforeConnect, 1);
    db.Disconnect();
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_FALSE(db.Connected());
    a.Open();
    EXPECT_EQ(beforeConnect, 2);
}

// The temporary folder already holds a database at this path, so creating one must throw rather
// than overwrite it.
TEST(Connection, CreateRefusesAnExistingDatabase)
{
    TempProgramFolder folder;
    TIBDatabase db;
    db.Path = folder.DatabasePath();
    EXPECT_THROW(CreateDatabase(db), EDatabaseError);
}

// The limit of 50 counts code points, and the cut falls only at the end of a whole character
// cluster: 47 + 3 for the Thai cluster fits; 48 + 3 is 51, so the cluster goes whole; the emoji is
// one code point in two UTF-16 units, so 49 + 1 fits; a letter with its accent, 49 + 2, is dropped
// together.
TEST(Text, IsCutAfterTheLastWholeCharacterClusterThatFits)
{
    const QString ko = QStringLiteral("ก");
    const QString water = QStringLiteral("น้ำ"); // a consonant, a tone mark and a vowel: three code points
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two UTF-16 units
    const QString eAcute = QStringLiteral("e\u0301");       // a letter and a combining accent
    struct Case {
        const char *name;
        QString text, expected;
    } cases[] = {
        {"short enough", ko.repeated(50), ko.repeated(50)},
        {"one too many", ko.repeated(51), ko.repeated(50)},
        {"Thai cluster fits exactly", ko.repeated(47) + water, ko.repeated(47) + water},
        {"Thai cluster would lose its marks", ko.repeated(48) + water, ko.repeated(48)},
        {"Thai cluster would lose its vowel", ko.repeated(49) + water + ko, ko.repeated(49)},
        {"a pair of UTF-16 units is one character", ko.repeated(49) + smile, ko.repeated(49) + smile},
        {"never half a pair", ko.repeated(50) + smile, ko.repeated(50)},
        {"a combining accent stays with its letter", ko.repeated(49) + eAcute, ko.repeated(49)},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutToCharacters(c.text, 50), c.expected);
    }
}

// Returns the index of the first control character, or -1 if none: NUL, tab, escape, newline, DEL
// and U+0085 are found, while a zero-width space counts as text.
TEST(Text, ControlCharactersAreFound)
{
    struct Case {
        QString text;
        int at;
    } cases[] = {
        {QStringLiteral("ตู้เอกสาร 2566"), -1},
        {QString(QStringLiteral("ab")) + QChar(0) + QStringLiteral("c"), 2},
        {QStringLiteral("\tname"), 0},
        {QStringLiteral("name\x1b[31m"), 4},
        {QStringLiteral("line\nbreak"), 4},
        {QStringLiteral("del\x7f"), 3},
        {QStringLiteral("next line\u0085"), 9},
        {QStringLiteral("zero\u200bwidth space is text"), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirstControlCharacter(c.text), c.at) << c.text.toStdString();
}

} // namespace
