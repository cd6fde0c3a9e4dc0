#pragma once
// A stored folder's pages as one PDF file: finding the folder by the names a
// user sees, and exporting its pages in filing order (PAGENO), each with its
// stored words when the caller can give them.
//
//   TStoredFolder folder = FindStoredFolder(db, "บัญชี", "ใบแจ้งหนี้ 2567");
//   if (folder.Protected && !folder.PasswordMatches(typed)) ...;
//   TFolderExport how;
//   how.Progress = [](int done, int total) { return !cancelled; };
//   ExportFolderPdf(db, folder, "out.pdf", how);
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "pdf/pageimage.h"
#include "pdf/textlayer.h"

class TDataSet;
class TIBDatabase;

struct TStoredFolder {
    int64_t DocNo = 0;
    QString Name;
    QDateTime OnDate;
    // ISPASSWD "Y": the folder's password guards it.
    bool Protected = false;
    QString Password;

    // Whole strings, every character and its case counting.
    bool PasswordMatches(const QString &typed) const { return typed == Password; }
};

// The folder named `folder` in the cabinet named `cabinet`. Raises EPdfError
// "No cabinet ..." / "No folder ..." when either is missing, and
// EDatabaseError for the database's own failures.
TStoredFolder FindStoredFolder(TIBDatabase &db, const QString &cabinet, const QString &folder);
// The folder of a DOCUMENT row (DocumentTable's current row, for one).
TStoredFolder StoredFolderOf(TDataSet &row);
// The folder's page numbers, in the order the pages were filed.
std::vector<int64_t> StoredPageNumbers(TIBDatabase &db, int64_t docNo);

struct TFolderExport {
    TPdfImageOptions Image;
    QString Author;
    // The words of a stored page; unset: the words the store holds for it
    // (StoredPageWords). A page without words has no text layer.
    std::function<std::vector<TPdfWord>(int64_t pageNo)> Words;
    // Called before each page (done = pages written so far) and once at the
    // end; returning false stops the export and writes nothing.
    std::function<bool(int done, int total)> Progress;
};

// Writes the folder's pages to fileName (through a temporary file, so a
// failure or a cancel leaves nothing behind and an older file untouched).
// Returns false when Progress cancelled it. Raises EPdfError for a folder
// without pages or a page that cannot be read or written.
bool ExportFolderPdf(TIBDatabase &db, const TStoredFolder &folder, const QString &fileName, const TFolderExport &how);

// The words read on a stored page, in reading order; none when the page has
// not been read, or has changed since (its words would not lie on it).
std::vector<TPdfWord> StoredPageWords(TIBDatabase &db, int64_t docNo, int64_t pageNo);

// The author written into exported files: the user's log-in name.
QString DefaultPdfAuthor();
