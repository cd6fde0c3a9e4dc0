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
// index and are checked against the page's whole text.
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
// Raises EDatabaseError "Search is unavailable ..." when the store has no
// page text tables yet.
std::vector<TSearchHit> SearchPageText(TIBDatabase &db, const QString &query, TMatchMode mode = TMatchMode::Loose);

// The snippet for a hit at [begin, end) of text: about `context` characters
// either side, cut at white space where it can be, "…" where text goes on,
// white space runs shown as one space.
QString Snippet(const QString &text, int begin, int end, int context = 40);
