#pragma once
// The words read on the page images, kept in the store beside the pages
// (tables PAGETEXT, PAGETERM, PAGETERMNEW and PAGECLAIM of schema/pagetext.sql).
//
//   if (auto page = ReadPageText(db, docNo, pageNo))
//       for (const TOcrWord &w : page->Words) ... w.Text, w.Box, w.Confidence
//
// A store made before the page text existed has none of these tables until
// it is upgraded (UpgradePageTextTables); HasPageTextTables says which.
#include "ocr/ocrengine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

class TIBDatabase;

struct TPageText {
    int DocNo = 0;
    int PageNo = 0;
    QString Text;
    std::vector<TOcrWord> Words;
    QString Engine;
    QString Languages;
    bool Stale = false; // the image was written after it was read
    QString ImageSum;   // SHA-1 (hex) of the image bytes that were read
};

// What was read on page (docNo, pageNo) of IMAGEFILE; nothing when the page
// has not been read yet or the store has no page text tables.
std::optional<TPageText> ReadPageText(TIBDatabase &db, int docNo, int pageNo);

// What was read on every page of folder docNo, by page number.
std::vector<TPageText> ReadFolderPageText(TIBDatabase &db, int docNo);

// The words as one line each: left, top, width, height, confidence, text,
// separated by tabs (tabs and line ends in a word's text become spaces).
QString WordsToLines(const std::vector<TOcrWord> &words);
// Lines that do not hold six fields are skipped.
std::vector<TOcrWord> WordsFromLines(const QString &lines);

// Whether the store has the page text tables (and the rest of pagetext.sql).
bool HasPageTextTables(TIBDatabase &db);
// Adds what pagetext.sql makes and the store lacks; nothing when it has it
// all, so it may run at every start. Raises EDatabaseError when the engine
// refuses (a server user not allowed to change the database); PAGELOOSE,
// which only makes the search faster, is left out then. Then keeps the loose
// form of every page whose text was stored without it (KeepLooseForms).
void UpgradePageTextTables(TIBDatabase &db);
// Writes the loose form the search compares (PAGELOOSE) for every page
// whose text has no current one: text stored before the table existed, or by
// a program that does not write it. Returns how many were written.
int KeepLooseForms(TIBDatabase &db);
// Gives every page whose index keys were made by the first key rules (before
// the upper vowels of the i and ue series were folded into one) the keys of
// today's rules from its stored text, once an archive; the number of pages.
int RewriteEarlierKeys(TIBDatabase &db);

// Stores what was read on a page in one transaction, with its index keys,
// replacing earlier text, and releases desk's claim on it. imageSum is the
// SHA-1 (hex) of the image bytes that were read. False when the page was
// deleted meanwhile (nothing is stored then).
bool StorePageText(TIBDatabase &db, int docNo, int pageNo, const QString &desk, const QString &imageSum,
                   const TOcrResult &result);

// What was read on one page, for storing several pages at once.
struct TReadPage {
    int DocNo = 0;
    int PageNo = 0;
    QString ImageSum;
    TOcrResult Result;
};
// Stores the text of every page as StorePageText does, all in one
// transaction (a bulk load commits once instead of once a page); for each
// page whether it was stored. Nothing is stored when the engine refuses one.
std::vector<bool> StorePageTexts(TIBDatabase &db, const QString &desk, const std::vector<TReadPage> &pages);

// The keys of the pages stored lately wait in PAGETERMNEW, where the search
// finds them too, until this many have gathered; then they are moved into
// the key index together, after the store that made them this many.
constexpr int kMergeNewKeysAt = 500;
// Moves the keys of PAGETERMNEW into the key index in one transaction once
// it holds atLeast pages; the number of pages moved. Gives 0 when the store
// cannot now (another desk moving them at the same moment) or has no such
// table: the keys stay where the search finds them.
int MergeNewKeys(TIBDatabase &db, int atLeast = 1);

// The keys held by records as PAGETEXT_STORE takes them and PAGETERMNEW
// keeps them (a length byte, then 24 bytes); views into records.
std::vector<QByteArrayView> KeysOfTermRecords(const QByteArray &records);

// SHA-1 of a page's image bytes, in hex, as IMAGESUM holds it.
QString PageImageSum(const QByteArray &imageBytes);
