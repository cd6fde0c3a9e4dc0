/*
 * Builds the program's single data module in one constructor: the connection settings, then for
 * each of the four tables its select, insert, update and delete statements and its field objects,
 * then the master links through which documents are selected by the current group and images by
 * the current document. The new-record handlers draw keys from the store's generators, and two of
 * them copy the parent's key from the current master row. The global dmCenter is set once setup is
 * done. The destructor posts pending edits and then clears dmCenter.
 */
#include "store/dmcenter.h"

#include <QDate>
#include <QDateTime>

#include <exception>

// Null until a TdmCenter finishes its constructor; windows reach the data through it, so it must
// be checked or known to be set before use.
TdmCenter *dmCenter = nullptr;

TdmCenter::TdmCenter()
{
    dbTambra.Name = QStringLiteral("dbTambra");
    // The stored path is never used: dbTambraBeforeConnect replaces it.
    dbTambra.Path = QStringLiteral("C:\\borvane\\TAMBRA.GDB");
    dbTambra.UserName = QStringLiteral("sysdba");
    dbTambra.Password = QStringLiteral("masterkey");
    dbTambra.LoginPrompt = false;
    // Runs before each connect, so DatabasePath and Archive can change between connects and the
    // next Connect picks them up.
    dbTambra.OnBeforeConnect = [this] { dbTambraBeforeConnect(); };

    GroupFileTable.Name = QStringLiteral("GroupFileTable");
    GroupFileTable.SelectSQL = QStringLiteral("SELECT * FROM GROUPFILE ORDER BY DESCRIPT");
    // The key is written by the statement itself, so the value the new-record handler set is the
    // one stored.
    GroupFileTable.InsertSQL =
        QStringLiteral("INSERT INTO GROUPFILE( GROUPID, /*PK*/ DESCRIPT) VALUES ( :GROUPID, :DESCRIPT)");
    // The WHERE clause uses OLD_GROUPID, so the row is still found when the edit changed GROUPID
    // itself.
    GroupFileTable.ModifySQL = QStringLiteral(
        "UPDATE GROUPFILE SET GROUPID = :GROUPID, /*PK*/ DESCRIPT = :DESCRIPT WHERE GROUPID = :OLD_GROUPID");
    GroupFileTable.DeleteSQL = QStringLiteral("DELETE FROM GROUPFILE WHERE GROUPID = :OLD_GROUPID");
    // AddField returns the field object that the handlers below read and write, so every one of
    // these must be assigned before the first record is created.
    GroupFileTableDESCRIPT =
        GroupFileTable.AddField(QStringLiteral("GroupFileTableDESCRIPT"), QStringLiteral("DESCRIPT"), ftString, 50,
                                true, true, QStringLiteral("ชื่อตู้เก็บเอกสาร"), 20);
    GroupFileTableGROUPID = GroupFileTable.AddField(QStringLiteral("GroupFileTableGROUPID"), QStringLiteral("GROUPID"),
                                                    ftInteger, 0, true, false);
    // The new-record handlers are bound only after all field pointers exist, since each handler
    // dereferences them.
    GroupFileTable.OnNewRecord = [this](TDataSet &ds) { GroupFileTableNewRecord(ds); };

    DocumentTable.Name = QStringLiteral("DocumentTable");
    // The :GROUPID parameter is bound through the master source set below, so only the documents
    // of the group row the cursor is on are selected.
    DocumentTable.SelectSQL = QStringLiteral("SELECT * FROM DOCUMENT WHERE GROUPID=:GROUPID ORDER BY DESCRIPT");
    DocumentTable.InsertSQL = QStringLiteral(
        "INSERT INTO DOCUMENT( DOCNO, /*PK*/ GROUPID, DESCRIPT, ONDATE, DOCDATE, PASSWD, ISPASSWD, COUNTPAGE) VALUES ( :DOCNO, :GROUPID, :DESCRIPT, :ONDATE, :DOCDATE, :PASSWD, :ISPASSWD, :COUNTPAGE)");
    DocumentTable.ModifySQL = QStringLiteral(
        "UPDATE DOCUMENT SET DOCNO = :DOCNO, /*PK*/ GROUPID = :GROUPID, DESCRIPT = :DESCRIPT, ONDATE = :ONDATE, DOCDATE = :DOCDATE, PASSWD = :PASSWD, ISPASSWD = :ISPASSWD, COUNTPAGE = :COUNTPAGE WHERE DOCNO = :OLD_DOCNO");
    DocumentTable.DeleteSQL = QStringLiteral("DELETE FROM DOCUMENT WHERE DOCNO = :OLD_DOCNO");
    // Counted by the archive's triggers: a page another desk added is no
    // change of the folder's details.
    DocumentTable.ServerKeptFields = QStringList{QStringLiteral("COUNTPAGE")};
    DocumentTableDESCRIPT = DocumentTable.AddField(QStringLiteral("DocumentTableDESCRIPT"), QStringLiteral("DESCRIPT"),
                                                   ftString, 50, true, true, QStringLiteral("แฟ้มเก็บเอกสาร"), 39);
    DocumentTableONDATE = DocumentTable.AddField(QStringLiteral("DocumentTableONDATE"), QStringLiteral("ONDATE"),
                                                 ftDateTime, 0, true, true, QStringLiteral("วันที่บันทึก"), 10);
    DocumentTableDOCDATE = DocumentTable.AddField(QStringLiteral("DocumentTableDOCDATE"), QStringLiteral("DOCDATE"),
                                                  ftDateTime, 0, true, true, QStringLiteral("วันที่ในเอกสาร"), 11);
    DocumentTableCOUNTPAGE =
        DocumentTable.AddField(QStringLiteral("DocumentTableCOUNTPAGE"), QStringLiteral("COUNTPAGE"), ftInteger, 0,
                               true, true, QStringLiteral("จำนวนหน้า"), 10);
    DocumentTableDOCNO = DocumentTable.AddField(QStringLiteral("DocumentTableDOCNO"), QStringLiteral("DOCNO"),
                                                ftInteger, 0, true, false);
    DocumentTableGROUPID = DocumentTable.AddField(QStringLiteral("DocumentTableGROUPID"), QStringLiteral("GROUPID"),
                                                  ftInteger, 0, true, false);
    DocumentTablePASSWD = DocumentTable.AddField(QStringLiteral("DocumentTablePASSWD"), QStringLiteral("PASSWD"),
                                                 ftString, 10, false, false);
    DocumentTableISPASSWD = DocumentTable.AddField(QStringLiteral("DocumentTableISPASSWD"), QStringLiteral("ISPASSWD"),
                                                   ftString, 1, false, false);
    // GroupFileLinkDS wraps GroupFileTable, so moving in the group list reselects DocumentTable.
    DocumentTable.SetMasterSource(&GroupFileLinkDS);
    DocumentTable.OnNewRecord = [this](TDataSet &ds) { DocumentTableNewRecord(ds); };

    ImageFileTable.Name = QStringLiteral("ImageFileTable");
    // Only the pages of one document are selected; the :DOCNO value comes from DocumentDS, set as
    // master below.
    ImageFileTable.SelectSQL = QStringLiteral("SELECT * FROM IMAGEFILE WHERE DOCNO=:DOCNO");
    ImageFileTable.InsertSQL = QStringLiteral(
        "INSERT INTO IMAGEFILE( DOCNO, /*PK*/ PAGENO, /*PK*/ IMAGES) VALUES ( :DOCNO, :PAGENO, :IMAGES)");
    ImageFileTable.ModifySQL = QStringLiteral(
        "UPDATE IMAGEFILE SET DOCNO = :DOCNO, /*PK*/ PAGENO = :PAGENO, /*PK*/ IMAGES = :IMAGES WHERE DOCNO = :OLD_DOCNO AND PAGENO = :OLD_PAGENO");
    ImageFileTable.DeleteSQL =
        QStringLiteral("DELETE FROM IMAGEFILE WHERE DOCNO = :OLD_DOCNO AND PAGENO = :OLD_PAGENO");
    ImageFileTableDOCNO = ImageFileTable.AddField(QStringLiteral("ImageFileTableDOCNO"), QStringLiteral("DOCNO"),
                                                  ftInteger, 0, true, true);
    ImageFileTablePAGENO = ImageFileTable.AddField(QStringLiteral("ImageFileTablePAGENO"), QStringLiteral("PAGENO"),
                                                   ftInteger, 0, true, true);
    ImageFileTableIMAGES = ImageFileTable.AddField(QStringLiteral("ImageFileTableIMAGES"), QStringLiteral("IMAGES"),
                                                   ftBlob, 0, true, true);
    // DocumentDS wraps DocumentTable, so images follow the current document.
    ImageFileTable.SetMasterSource(&DocumentDS);
    ImageFileTable.OnNewRecord = [this](TDataSet &ds) { ImageFileTableNewRecord(ds); };

    OtherFileTable.Name = QStringLiteral("OtherFileTable");
    OtherFileTable.SelectSQL = QStringLiteral("SELECT * FROM OTHERFILE WHERE DOCNO = :DOCNO");
    OtherFileTable.InsertSQL = QStringLiteral(
        "INSERT INTO OTHERFILE( ITEMNO, /*PK*/ DOCNO, FILENAME, FILETYPE, FILEDATA) VALUES ( :ITEMNO, :DOCNO, :FILENAME, :FILETYPE, :FILEDATA)");
    OtherFileTable.ModifySQL = QStringLiteral(
        "UPDATE OTHERFILE SET ITEMNO = :ITEMNO, /*PK*/ DOCNO = :DOCNO, FILENAME = :FILENAME, FILETYPE = :FILETYPE, FILEDATA = :FILEDATA WHERE ITEMNO = :OLD_ITEMNO");
    OtherFileTable.DeleteSQL = QStringLiteral("DELETE FROM OTHERFILE WHERE ITEMNO = :OLD_ITEMNO");
    OtherFileTableITEMNO = OtherFileTable.AddField(QStringLiteral("OtherFileTableITEMNO"), QStringLiteral("ITEMNO"),
                                                   ftInteger, 0, true, true, QStringLiteral("ลำดับ"), 10);
    OtherFileTableDOCNO = OtherFileTable.AddField(QStringLiteral("OtherFileTableDOCNO"), QStringLiteral("DOCNO"),
                                                  ftInteger, 0, true, true, QStringLiteral("เลขที่แฟ้ม"), 10);
    OtherFileTableFILENAME =
        OtherFileTable.AddField(QStringLiteral("OtherFileTableFILENAME"), QStringLiteral("FILENAME"), ftString, 50,
                                true, true, QStringLiteral("รายละเอียดของไฟล์ที่เก็บ"), 50);
    OtherFileTableFILETYPE =
        OtherFileTable.AddField(QStringLiteral("OtherFileTableFILETYPE"), QStringLiteral("FILETYPE"), ftString, 3, true,
                                true, QStringLiteral("ประเภทไฟล์"), 3);
    OtherFileTableFILEDATA = OtherFileTable.AddField(QStringLiteral("OtherFileTableFILEDATA"),
                                                     QStringLiteral("FILEDATA"), ftBlob, 0, false, true, QString(), 10);
    OtherFileTable.OnNewRecord = [this](TDataSet &ds) { OtherFileTableNewRecord(ds); };

    GroupFileLinkDS.Name = QStringLiteral("GroupFileLinkDS");
    DocumentDS.Name = QStringLiteral("DocumentDS");
    OtherFileDS.Name = QStringLiteral("OtherFileDS");
    spClearAllData.Name = QStringLiteral("spClearAllData");
    // Runs the stored procedure of that name on the same connection as the tables.
    spClearAllData.StoredProcName = QStringLiteral("CLEARALLDATA");

    // Set last: if any step above throws, the pointer keeps its earlier value and never points at
    // a half-built module.
    dmCenter = this;
}

TdmCenter::~TdmCenter()
{
    // A destructor must not let an exception escape, or the program terminates, so a failed post
    // is swallowed here.
    try {
        DataModuleDestroy();
    } catch (...) {
        // Nothing can be shown any more at this point of the exit.
    }
    // Cleared only when it still points at this object, so destroying a module that is no longer
    // the registered one leaves the registered one in place.
    if (dmCenter == this)
        dmCenter = nullptr;
}

void TdmCenter::dbTambraBeforeConnect()
{
    // Replaces whatever path the connection held, including the one set in the constructor.
    dbTambra.Path = DatabasePath;
    // Called after the path is set, so a chosen server archive can take precedence over the local
    // file path.
    ApplyArchive(Archive, dbTambra); // a server archive, when one is chosen
}

void TdmCenter::GroupFileTableNewRecord(TDataSet &)
{
    // GenId with step 1 takes the next generator value; if the generator stands at 41, the new
    // group gets 42. A cancelled insert still uses up its number.
    GroupFileTableGROUPID->SetAsInteger(dbTambra.GenId(QStringLiteral("GEN_GROUPID"), 1));
}

void TdmCenter::DocumentTableNewRecord(TDataSet &)
{
    DocumentTableDOCNO->SetAsInteger(dbTambra.GenId(QStringLiteral("GEN_DOCNO"), 1));
    // Takes GROUPID from the group row GroupFileTable is positioned on, which is the master row of
    // the document list.
    DocumentTableGROUPID->SetAsInteger(GroupFileTableGROUPID->AsInteger());
    // "N" is the value DocumentTableControlType draws as a ticked check box.
    DocumentTableISPASSWD->SetAsString(QStringLiteral("N"));
    DocumentTablePASSWD->SetAsString(QStringLiteral("470"));
    // Both dates are today at midnight; only the day part is meaningful.
    DocumentTableONDATE->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    DocumentTableDOCDATE->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    // Starts at zero. COUNTPAGE is listed in ServerKeptFields, so afterwards the store's triggers
    // keep the count, not this program.
    DocumentTableCOUNTPAGE->SetAsInteger(0);
}

void TdmCenter::ImageFileTableNewRecord(TDataSet &)
{
    // One generator serves the pages of every document, so a document's page numbers increase but
    // are not consecutive when other documents gain pages in between.
    ImageFileTablePAGENO->SetAsInteger(dbTambra.GenId(QStringLiteral("GEN_PAGENO"), 1));
}

void TdmCenter::OtherFileTableNewRecord(TDataSet &)
{
    OtherFileTableITEMNO->SetAsInteger(dbTambra.GenId(QStringLiteral("GEN_OTHERFILE"), 1));
    // Copies DOCNO from the current document row, so the attachment belongs to the document
    // selected at the moment of insertion.
    OtherFileTableDOCNO->SetAsInteger(DocumentTableDOCNO->AsInteger());
    OtherFileTableFILENAME->SetAsString(QStringLiteral("ใส่รายละเอียดของไฟล์ที่เก็บ"));
    // Three characters, matching the field size of FILETYPE.
    OtherFileTableFILETYPE->SetAsString(QStringLiteral("XXX"));
}

void TdmCenter::DataModuleDestroy()
{
    // Each pending edit is posted on its own: one refused post must not lose
    // the others. The first failure is raised once all have been tried.
    std::exception_ptr first;
    // The tables are posted in master-to-detail order: the group first, then the document, then
    // the image.
    for (TIBQuery *ds : {&GroupFileTable, &DocumentTable, &ImageFileTable}) {
        // Only a dataset in edit or insert state holds an unposted change; a dataset in any other
        // state is skipped.
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            continue;
        try {
            ds->Post();
        } catch (...) {
            // Only the first failure is kept; later ones are dropped once a failure has been
            // recorded.
            if (!first)
                first = std::current_exception();
        }
    }
    // Raised only after every dataset has had its try. The destructor discards it.
    if (first)
        std::rethrow_exception(first);
}
