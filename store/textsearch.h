#pragma once
// Finding pages by the words read on them.
//
//   for (const TSearchHit &h : SearchPageText(db, QStringLiteral("กรุงเทพ invoice")))
//       ... h.Cabinet, h.Folder, h.PageInFolder, h.Snippet
//
// Every word of the query (words are separated by white space) must be on the
// page. Query and page text are compared after NormaliseForSearch (ocr/
// normalise.h) in the mode asked for: by default tone marks and the other
// Thai diacritics are ignored, TMatchMode::Exact keeps them. A word matches
// anywhere it begins a word of the page; candidates come from the PAGETERM
// index and are checked against the page's whole text (its loose form kept
// in PAGELOOSE when the search ignores tone marks).
#include "ocr/normalise.h"

#include <QString>

#include <vector>

class TIBDatabase;

struct TSearchHit {
    int DocNo = 0;
    int PageNo = 0;       // IMAGEFILE.PAGENO
    int PageInFolder = 0; // 1 for the folder's first page
    QString Cabinet;      // GROUPFILE.DESCRIPT
    QString Folder;       // DOCUMENT.DESCRIPT
    QString Snippet;      // the text around the first hit, on one line
    int Score = 0;        // how often the query's words occur on the page
};

// Best pages first (most occurrences), then by cabinet, folder and page.
// With limit > 0 only the first limit of them come back (a common word may be
// on thousands of pages: fetching their snippets is what takes the time);
// total, when given, receives how many pages hold every word. Raises
// EDatabaseError "Search is unavailable ..." when the store has no page text
// tables yet.
std::vector<TSearchHit> SearchPageText(TIBDatabase &db, const QString &query, TMatchMode mode = TMatchMode::Loose,
                                       int limit = 0, int *total = nullptr);

// The snippet for a hit at [begin, end) of text: about `context` characters
// either side, cut at white space where it can be, "…" where text goes on,
// white space runs shown as one space.
QString Snippet(const QString &text, int begin, int end, int context = 40);
