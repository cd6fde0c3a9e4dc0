// The data-aware widgets on a real embedded filing store.
#include <QCalendarWidget>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/filterdialog.h"
#include "platform/ui/idleslot.h"
#include "store/dmcenter.h"
#include "tests/support/archivetest.h"
#include "tests/ui/uitest.h"

namespace {
// Fixture for the widget tests: the base set-up and the filing tables come first, then one cabinet
// is added, so each test starts with that cabinet current and no folders in DOCUMENT, as the
// folder counts in the tests assume.
class WidgetTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        OpenFilingTables();
        AddCabinet(QStringLiteral("ตู้หนึ่ง"));
    }

    // Folders of the current cabinet, sorted by name as the list shows them.
    void AddFolders(const std::vector<std::pair<QString, QString>> &nameAndKind)
    {
        // Each pair becomes one posted DOCUMENT row with that name and kind and the same document
        // date, 3 February 2001. The date tests expect that date back as 03/02/2001.
        for (const auto &[name, kind] : nameAndKind) {
            dm->DocumentTable.Insert();
            dm->DocumentTableDESCRIPT->SetAsString(name);
            dm->DocumentTableISPASSWD->SetAsString(kind);
            dm->DocumentTableDOCDATE->SetAsDateTime(QDateTime(QDate(2001, 2, 3), QTime(0, 0)));
            dm->DocumentTable.Post();
        }
        // Closing and reopening re-queries the table, so the rows come back sorted by name. For
        // example, adding B then A leaves A in row 0.
        dm->DocumentTable.Close();
        dm->DocumentTable.Open();
    }
    // Counts straight from the database, so only posted rows are seen, not the dataset's unposted
    // insert or its filtered view.
    int FoldersInDatabase() { return CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")); }

    // Built with each test, so every message box and input dialog raised during the test is
    // recorded and answered, by default with its first button or Cancel. Its destructor removes
    // both handlers.
    BoxRecorder boxes;
    // Owner of the WhenModal timers, so a watch for a modal window that never shows is deleted
    // with the fixture.
    QObject watch;
};
} // namespace

TEST_F(WidgetTest, GridShowsColumnsTitlesDatesAndCheckBoxes)
{
    AddFolders({{QStringLiteral("B"), QStringLiteral("Y")}, {QStringLiteral("A"), QStringLiteral("N")}});
    TDBGrid grid;
    grid.SetDataSource(&dm->DocumentDS);
    // The document table's control type is set before the columns. Under it, ISPASSWD shows as a
    // check box instead of text, as the check-state checks below show.
    grid.SetControlType({QLatin1String(TdmCenter::DocumentTableControlType)});
    // Each column is a field name, a width in characters and a title. The empty title on DOCDATE
    // makes the grid fall back to the field's own label, which the header check expects.
    grid.SetColumns({{QStringLiteral("DESCRIPT"), 50, QStringLiteral("แฟ้มเก็บเอกสาร")},
                     {QStringLiteral("ISPASSWD"), 1, QStringLiteral("แฟ้มรูปภาพ?")},
                     {QStringLiteral("DOCDATE"), 11, QString()}});
    TDBGridModel *m = grid.Model();
    // The two posted folders show as two rows and the three columns as three, with A in row 0
    // after the re-query.
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("แฟ้มเก็บเอกสาร"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("วันที่ในเอกสาร"));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("A"));
    EXPECT_EQ(m->data(m->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("03/02/2001"));
    // Ticked for a folder of page images, clear for one of attached files.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->data(m->index(1, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A check-box cell carries its state only, with no display text beside it.
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::DisplayRole).isValid());
    // The row indicator marks the current row only.
    EXPECT_FALSE(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString().isEmpty());
    // Only row 0, the dataset's current row, has indicator text in the vertical header.
    EXPECT_TRUE(m->headerData(1, Qt::Vertical, Qt::DisplayRole).toString().isEmpty());
    // A title is never cut off: the one-character column is as wide as its title.
    EXPECT_GE(grid.columnWidth(1),
              QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(QStringLiteral("แฟ้มรูปภาพ?")));
    // Whole-row selection and word wrap are the grid's defaults here; nothing in this test sets
    // them.
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(grid.wordWrap());

    // A closed dataset shows no rows.
    dm->DocumentTable.Close();
    // The model follows the dataset's state, so after Close it reports zero rows even though the
    // database still holds two.
    EXPECT_EQ(m->rowCount(), 0);
}

// Record numbers are counted from 1 and grid rows from 0. So SetRecNo(3) puts the grid on row 2,
// and choosing grid row 1 makes the record number 2, which is folder B.
TEST_F(WidgetTest, GridAndDatasetShareTheCurrentRow)
{
    AddFolders({{QStringLiteral("A"), QStringLiteral("N")},
                {QStringLiteral("B"), QStringLiteral("N")},
                {QStringLiteral("C"), QStringLiteral("N")}});
    TDBGrid grid;
    grid.SetDataSource(&dm->DocumentDS);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    dm->DocumentTable.SetRecNo(3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, QModelIndex()));
    grid.setCurrentIndex(grid.Model()->index(1, 0));
    EXPECT_EQ(dm->DocumentTable.RecNo(), 2);
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("B"));
    // Re-queried rows keep the grid on the dataset's row.
    dm->DocumentTable.Refresh();
    // After Refresh the grid's current row still equals the dataset's current row.
    EXPECT_EQ(grid.currentIndex().row(), dm->DocumentTable.CurrentRow());
}

// Ctrl+Delete asks "Delete record?" as a confirmation with OK and Cancel. Answered Cancel, both
// folders stay.
TEST_F(WidgetTest, GridDeletesFromTheKeyboardOnlyAfterTheQuestion)
{
    AddFolders({{QStringLiteral("A"), QStringLiteral("N")}, {QStringLiteral("B"), QStringLiteral("N")}});
    TDBGrid grid;
    grid.SetDataSource(&dm->DocumentDS);
    boxes.answers = {mrCancel};
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Delete record?"));
    EXPECT_EQ(boxes.boxes[0].type, mtConfirmation);
    EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrOk, mrCancel}));
    EXPECT_EQ(FoldersInDatabase(), 2);

    // Answered OK, the current row A is deleted, and B becomes the current record and the grid's
    // only row.
    boxes.answers = {mrOk};
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(FoldersInDatabase(), 1);
    EXPECT_EQ(grid.Model()->rowCount(), 1);
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("B"));
}

// The grid sits in a shown window beside a line edit, so moving focus between them sends the grid
// a real focus-out.
TEST_F(WidgetTest, GridDropsAnUntouchedNewRowWhenItLosesTheFocus)
{
    AddFolders({{QStringLiteral("A"), QStringLiteral("N")}});
    QWidget window;
    auto *grid = new TDBGrid(&window);
    auto *other = new QLineEdit(&window);
    grid->SetDataSource(&dm->DocumentDS);
    window.show();
    // Qt delivers focus events only within the active window, so the window is made active before
    // focus is moved.
    QApplication::setActiveWindow(&window);

    // The untouched case runs first: its insert is dropped on focus-out, so the second Insert
    // starts from browse. The typed case keeps its insert, so RecordCount is 2 with the new row
    // counted.
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "typed into" : "untouched");
        grid->setFocus(Qt::OtherFocusReason);
        dm->DocumentTable.Insert(); // the defaults of a new folder are not the user's
        if (touched)
            dm->DocumentTableDESCRIPT->SetAsString(QStringLiteral("typed"));
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(dm->DocumentTable.State(), touched ? dsInsert : dsBrowse);
        EXPECT_EQ(dm->DocumentTable.RecordCount(), touched ? 2 : 1);
    }
    // The typed row was never posted, so cancelling it leaves one folder in the database.
    dm->DocumentTable.Cancel();
    EXPECT_EQ(FoldersInDatabase(), 1);
}

TEST_F(WidgetTest, GridEditsCellsWhereAllowedAndEnterMovesToTheNextColumn)
{
    AddFolders({{QStringLiteral("A"), QStringLiteral("N")}});
    TDBGrid grid;
    grid.SetDataSource(&dm->DocumentDS);
    grid.SetControlType({QLatin1String(TdmCenter::DocumentTableControlType)});
    // The fourth member, true on COUNTPAGE, makes that column read-only, while DESCRIPT stays
    // editable and ISPASSWD checkable.
    grid.SetColumns({{QStringLiteral("DESCRIPT"), 50, {}},
                     {QStringLiteral("ISPASSWD"), 1, {}},
                     {QStringLiteral("COUNTPAGE"), 10, {}, true}});
    TDBGridModel *m = grid.Model();
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);

    // Clearing the tick stores the unchecked value.
    EXPECT_TRUE(m->setData(m->index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(dm->DocumentTable.State(), dsEdit);
    EXPECT_EQ(dm->DocumentTableISPASSWD->AsString(), QStringLiteral("Y"));
    EXPECT_TRUE(m->setData(m->index(0, 0), QStringLiteral("renamed"), Qt::EditRole));
    dm->DocumentTable.Post();
    // Both edits reach the database in a single post.
    EXPECT_EQ(CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DESCRIPT = 'renamed' "
                                                     "AND ISPASSWD = 'Y'")),
              1);

    // Return on column 0 moves the current cell to column 1 of the same row, not down to the next
    // row.
    grid.setCurrentIndex(m->index(0, 0));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex().column(), 1);

    // A read-only grid takes no edits.
    grid.SetReadOnly(true);
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 0), QStringLiteral("x"), Qt::EditRole));
}

TEST_F(WidgetTest, NavigatorRunsTheHandlerFirstAndMayAbort)
{
    AddFolders({{QStringLiteral("A"), QStringLiteral("N")}, {QStringLiteral("B"), QStringLiteral("N")}});
    // The name given here prefixes every button's object name; the delete button becomes
    // wwDBNavigator1Delete.
    TDBNavigator nav(QStringLiteral("wwDBNavigator1"));
    nav.SetDataSource(&dm->DocumentDS);
    std::vector<QString> order;
    bool abort = true;
    // The handler sees the record before the move and gets the abort flag by reference. Setting it
    // to true stops the move.
    nav.SetOnClick(nbNext, [&](bool &a) {
        order.push_back(dm->DocumentTableDESCRIPT->AsString());
        a = abort;
    });
    // The first click is aborted and the record stays at 1. The second moves to 2, the last row,
    // which disables Next. The handler saw A both times.
    nav.Button(nbNext)->click();
    EXPECT_EQ(dm->DocumentTable.RecNo(), 1); // aborted
    abort = false;
    nav.Button(nbNext)->click();
    EXPECT_EQ(dm->DocumentTable.RecNo(), 2);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("A")})); // ran before the move
    EXPECT_FALSE(nav.Button(nbNext)->isEnabled());                                      // on the last row

    EXPECT_EQ(nav.Button(nbDelete)->objectName(), QStringLiteral("wwDBNavigator1Delete"));
    // Prior repeats while held, starting after 500 ms and then every 100 ms.
    EXPECT_TRUE(nav.Button(nbPrior)->autoRepeat());
    EXPECT_EQ(nav.Button(nbPrior)->autoRepeatDelay(), 500);
    EXPECT_EQ(nav.Button(nbPrior)->autoRepeatInterval(), 100);

    // The navigator's own delete question; Cancel keeps the row.
    boxes.answers = {mrCancel};
    nav.Button(nbDelete)->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Delete record?"));
    EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrOk, mrCancel}));
    EXPECT_EQ(FoldersInDatabase(), 2);
    boxes.answers = {mrOk};
    nav.Button(nbDelete)->click();
    EXPECT_EQ(FoldersInDatabase(), 1);

    // Post and cancel follow the state; a refused post shows the dataset's error.
    EXPECT_FALSE(nav.Button(nbPost)->isEnabled());
    nav.Button(nbInsert)->click();
    EXPECT_TRUE(nav.Button(nbPost)->isEnabled());
    // The inserted row has no values typed, so the post is refused. The dataset's error comes
    // through the message handler as an error box, and the row stays in insert.
    nav.Button(nbPost)->click();
    EXPECT_EQ(boxes.boxes.back().type, mtError);
    EXPECT_TRUE(boxes.boxes.back().text.contains(QStringLiteral("must have a value")));
    EXPECT_EQ(dm->DocumentTable.State(), dsInsert);
    // Cancel drops the new row and returns the dataset to browse.
    nav.Button(nbCancel)->click();
    EXPECT_EQ(dm->DocumentTable.State(), dsBrowse);
}

TEST_F(WidgetTest, BoundControlsShowAndStoreTheirField)
{
    AddFolders({{QStringLiteral("A"), QStringLiteral("N")}, {QStringLiteral("B"), QStringLiteral("Y")}});
    TDBEdit edit;
    // Binding takes the data source and a field name. The edit's length limit of 50 is taken from
    // the field.
    edit.SetDataField(&dm->DocumentDS, QStringLiteral("DESCRIPT"));
    TDBComboBox combo;
    // Each pair maps the text shown in the list to the value stored in the field: N and Y here.
    combo.SetMapList({{QStringLiteral("ไฟล์รูปภาพ"), QStringLiteral("N")},
                      {QStringLiteral("ไฟล์อื่น (PDF,XLS,DOC,PPT)"), QStringLiteral("Y")}});
    combo.SetDataField(&dm->DocumentDS, QStringLiteral("ISPASSWD"));
    TDBDateTimePicker picker;
    picker.SetDataField(&dm->DocumentDS, QStringLiteral("DOCDATE"));

    EXPECT_EQ(edit.text(), QStringLiteral("A"));
    EXPECT_EQ(edit.maxLength(), 50);
    EXPECT_EQ(combo.currentText(), QStringLiteral("ไฟล์รูปภาพ"));
    EXPECT_EQ(picker.LineEdit()->text(), QStringLiteral("03/02/2001"));
    // Moving the dataset updates all three bound controls without any call on them.
    dm->DocumentTable.Next();
    EXPECT_EQ(edit.text(), QStringLiteral("B"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("ไฟล์อื่น (PDF,XLS,DOC,PPT)"));

    // Typing puts the row into editing and stores as it goes.
    QTest::keyClicks(&edit, QStringLiteral("2"));
    EXPECT_EQ(dm->DocumentTable.State(), dsEdit);
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("B2"));
    combo.Choose(0);
    EXPECT_EQ(dm->DocumentTableISPASSWD->AsString(), QStringLiteral("N"));
    // The value cannot be cleared from the keyboard.
    QTest::keyClick(&combo, Qt::Key_Delete);
    QTest::keyClick(&combo, Qt::Key_Backspace);
    EXPECT_EQ(dm->DocumentTableISPASSWD->AsString(), QStringLiteral("N"));

    // A two-digit year is taken from 1950 on; a text that is no date gives way.
    picker.LineEdit()->setText(QStringLiteral("7/8/55"));
    emit picker.LineEdit()->editingFinished();
    EXPECT_EQ(dm->DocumentTableDOCDATE->AsDateTime().date(), QDate(1955, 8, 7));
    EXPECT_EQ(picker.LineEdit()->text(), QStringLiteral("07/08/1955"));
    // 31 February is no date, so the field keeps 1955 and the text goes back to the last good
    // value.
    picker.LineEdit()->setText(QStringLiteral("31/02/10"));
    emit picker.LineEdit()->editingFinished();
    EXPECT_EQ(picker.LineEdit()->text(), QStringLiteral("07/08/1955"));
    // A whole date typed is stored at once.
    picker.LineEdit()->clear();
    // Typing ends with a full date, stored without editingFinished. Year 49 falls below 50, so it
    // becomes 2049.
    QTest::keyClicks(picker.LineEdit(), QStringLiteral("1/2/49"));
    EXPECT_EQ(dm->DocumentTableDOCDATE->AsDateTime().date(), QDate(2049, 2, 1));
    // The drop-down calendar.
    picker.ShowCalendar();
    EXPECT_TRUE(picker.CalendarShown());
    EXPECT_EQ(picker.Calendar()->selectedDate(), QDate(2049, 2, 1));
    emit picker.Calendar()->clicked(QDate(2020, 5, 6));
    EXPECT_FALSE(picker.CalendarShown());
    EXPECT_EQ(dm->DocumentTableDOCDATE->AsDateTime().date(), QDate(2020, 5, 6));

    dm->DocumentTable.Post();
    EXPECT_EQ(CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DESCRIPT = 'B2' AND "
                                                     "ISPASSWD = 'N' AND DOCDATE = '2020-05-06'")),
              1);
}

TEST_F(WidgetTest, FilterDialogFiltersTheDatasetUntilItCloses)
{
    AddFolders({{QStringLiteral("Alpha"), QStringLiteral("N")},
                {QStringLiteral("Beta"), QStringLiteral("N")},
                {QStringLiteral("Alps"), QStringLiteral("N")}});
    // The dialog has no fields until a data source and the selected fields are given.
    TFilterDialog dlg(QStringLiteral("FilterDocumentDlg"));
    dlg.SetDataSource(&dm->DocumentDS);
    dlg.SetSelectedFields({QStringLiteral("DESCRIPT"), QStringLiteral("DOCDATE"), QStringLiteral("ONDATE")});
    dlg.SearchField = QStringLiteral("DOCDATE");
    // Offered in field order.
    EXPECT_EQ(dlg.OfferedFields(),
              (QStringList{QStringLiteral("DESCRIPT"), QStringLiteral("ONDATE"), QStringLiteral("DOCDATE")}));

    // Through the dialog as the user works it: the chosen field comes up first.
    bool seen = false;
    // The watch must be set before Execute, because Execute blocks in the dialog's own loop, where
    // the timer then finds the dialog.
    WhenModal(&watch, [&](QWidget *w) {
        seen = true;
        EXPECT_EQ(w, &dlg);
        EXPECT_EQ(dlg.FieldList()->count(), 3);
        // SearchField picks the row that is current when the dialog opens. The row shows the
        // field's label, not its name.
        EXPECT_EQ(dlg.FieldList()->currentItem()->text(), QStringLiteral("วันที่ในเอกสาร"));
        EXPECT_EQ(dlg.Match(), TFilterMatch::StartOfValue);
        dlg.FieldList()->setCurrentRow(0);
        dlg.ValueEdit()->setText(QStringLiteral("al"));
        // al from the start of DESCRIPT matches Alpha and Alps, in either case, and not Beta.
        // Alpha sorts first and is current.
        dlg.accept();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(seen);
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 2);
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("Alpha"));

    // Cancel leaves the condition as it was.
    WhenModal(&watch, [&](QWidget *) {
        dlg.ValueEdit()->setText(QStringLiteral("zzz"));
        dlg.reject();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 2);

    // Conditions on two fields must both hold; dates match on their text.
    dlg.SetFieldValue(QStringLiteral("DESCRIPT"), QStringLiteral("al or be"));
    dlg.SetFieldValue(QStringLiteral("DOCDATE"), QStringLiteral("03/02"));
    dlg.ApplyFilter();
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 3);
    // No row's date text starts with 04/02, so the combined condition leaves no rows.
    dlg.SetFieldValue(QStringLiteral("DOCDATE"), QStringLiteral("04/02"));
    dlg.ApplyFilter();
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 0);

    // Closing drops the condition and the dialog forgets it.
    dm->DocumentTable.Close();
    dm->DocumentTable.Open();
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 3);
    EXPECT_TRUE(dlg.FieldValue(QStringLiteral("DESCRIPT")).isEmpty());
}

TEST(IdleSlot, RunsWhenTheLoopIsIdleUntilEmptied)
{
    int calls = 0;
    // The handler gets a done flag by reference. Running the loop for 30 ms only checks that it
    // was called at least once.
    SetApplicationIdle([&](bool &done) {
        ++calls;
        done = true;
    });
    EXPECT_TRUE(HasApplicationIdle());
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(calls, 0);

    // With the slot cleared, RunApplicationIdle reports false and idle time calls nothing more.
    ClearApplicationIdle();
    EXPECT_FALSE(RunApplicationIdle());
    int before = calls;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(calls, before);

    // A handler that raises shows the error and stays in the slot.
    BoxRecorder boxes;
    SetApplicationIdle([](bool &) { throw Exception("idle failed"); });
    // The throw is caught, its message is shown as a box, and RunApplicationIdle still reports
    // true. The handler stays set until cleared.
    EXPECT_TRUE(RunApplicationIdle());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("idle failed"));
    EXPECT_TRUE(HasApplicationIdle());
    ClearApplicationIdle();
}

TEST(SmartFilter, WildcardsFollowTheMatchModeWhereverTheyStand)
{
    const QStringList names = {QStringLiteral("เอกสารแนบ PDF"), QStringLiteral("แนบท้ายสัญญา"), QStringLiteral("สัญญาเช่า"),
                               QStringLiteral("PDF")};
    using M = TFilterMatch;
    const struct {
        const char *typed;
        M match;
        // For example, "01" means names 0 and 1 match, and "" means none do.
        const char *found; // indices into names
    } cases[] = {
        // From the start of the value.
        {"%แนบ", M::StartOfValue, "01"},
        {"แนบ%", M::StartOfValue, "1"},
        {"เอกสาร%PDF", M::StartOfValue, "0"},
        {"%PDF", M::StartOfValue, "03"},
        {"%แนบ%สัญญา", M::StartOfValue, "1"},
        {"%", M::StartOfValue, "0123"},
        {"แนบ", M::StartOfValue, "1"},
        {"%แนบ or สัญญา", M::StartOfValue, "012"},
        {"%แนบ and %สัญญา", M::StartOfValue, "1"},
        {"pdf or %เช่า", M::StartOfValue, "23"},
        // The whole value.
        {"%แนบ", M::ExactMatch, ""},
        {"%PDF", M::ExactMatch, "03"},
        {"แนบ%", M::ExactMatch, "1"},
        {"เอกสาร%PDF", M::ExactMatch, "0"},
        {"%", M::ExactMatch, "0123"},
        {"PDF", M::ExactMatch, "3"},
        {"%PDF or สัญญาเช่า", M::ExactMatch, "023"},
        {"%แนบ% and %PDF", M::ExactMatch, "0"},
        // Anywhere in the value.
        {"%แนบ", M::AnyWhere, "01"},
        {"แนบ%", M::AnyWhere, "01"},
        {"ญา%เช่า", M::AnyWhere, "2"},
        {"เอกสาร%PDF", M::AnyWhere, "0"},
        {"PDF", M::AnyWhere, "03"},
        {"%", M::AnyWhere, "0123"},
        {"แนบ and ท้าย%", M::AnyWhere, "1"},
        {"เช่า or %PDF", M::AnyWhere, "023"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / match " + std::to_string(int(c.match)));
        // Each typed text is parsed once under its mode. With false as the second argument of
        // Matches, lowercase pdf still matches PDF.
        const TSmartFilter f = TSmartFilter::Parse(QString::fromUtf8(c.typed), c.match);
        QString found;
        for (int i = 0; i < names.size(); ++i)
            if (f.Matches(names[i], false))
                found += QString::number(i);
        EXPECT_EQ(found, QLatin1String(c.found));
    }
}

TEST_F(WidgetTest, GridElidesALongNameOnlyWhereTheColumnEnds)
{
    // Cabinet names as long as the list keeps; Thai has no blanks between
    // words, so the only break is the one a word boundary gives.
    const QString thai = QStringLiteral("ตู้ยาว") + QString(44, QChar(0x0E01));
    const QString latin = QStringLiteral("AB-") + QString(47, QLatin1Char('C'));
    for (const QString &name : {thai, latin}) {
        SCOPED_TRACE(name.toStdString());
        // Renames the cabinet added at set-up, which is the only row the cabinet grid shows.
        dm->GroupFileTable.Edit();
        dm->GroupFileTableDESCRIPT->SetAsString(name);
        dm->GroupFileTable.Post();
        TDBGrid grid;
        grid.SetDataSource(&dm->GroupFileLinkDS);
        grid.SetColumns({{QStringLiteral("DESCRIPT"), 20, QStringLiteral("ชื่อตู้เก็บเอกสาร")}});
        // Rows one line high, as a cabinet list shows its names.
        grid.verticalHeader()->setDefaultSectionSize(QFontMetrics(grid.font()).height() + 6);
        grid.resize(grid.columnWidth(0) + 60, 120);
        // Black on white with nothing selected, so a grey level below 128 marks text alone, never
        // a highlight.
        QPalette p = grid.palette(); // dark text on white, nothing selected
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        grid.setPalette(p);
        grid.selectionModel()->clear();
        grid.show();
        const QRect cell = grid.visualRect(grid.Model()->index(0, 0));
        const int fullWidth = QFontMetrics(grid.font()).horizontalAdvance(name);
        // Guards the premise: if the name fit whole, no elision would be tested.
        ASSERT_GT(fullWidth, cell.width()); // the name does not fit: something is elided
        // Scans the grabbed cell for the rightmost dark pixel, the end of the drawn text with its
        // ellipsis.
        const QImage shot = grid.viewport()->grab(cell).toImage();
        int rightmostInk = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128)
                    rightmostInk = std::max(rightmostInk, x);
        // The text with its "..." reaches the end of the column, give or take a
        // character, instead of stopping after the first word.
        EXPECT_GT(rightmostInk, cell.width() - 3 * QFontMetrics(grid.font()).averageCharWidth() - 8);
    }
}
