#pragma once
// Where the words of a search query occur in a text as it was read, and
// which of a page's words they cover, by the search's own matching
// (normalise.h): in loose mode "กรุงเทพ" is found in "กรุ๊งเทพ" too.
//
//   for (auto [begin, end] : QueryMatches(snippet, query, TMatchMode::Loose))
//       ... snippet.mid(begin, end - begin)
//   std::vector<QRect> boxes = MatchingWordBoxes(page.Words, query, mode);
//
// Query words are separated by white space; each is found wherever it
// occurs, except where it stops before a combining mark (it then matched
// only part of what is shown as one character).
#include "ocr/normalise.h"

#include <QRect>
#include <QString>

#include <utility>
#include <vector>

struct TOcrWord;

// Ranges [begin, end) of the text after NFC (what NormaliseForSearch calls
// Original), in order of the query's words, then of their places. A match
// takes with it the marks that follow its last character (a tone mark loose
// mode skipped).
std::vector<std::pair<int, int>> QueryMatches(const QString &text, const QString &query, TMatchMode mode);

// Where each match lies on the page, in reading order: the boxes of the
// page's words it covers, those on one line joined into one box (OCR cuts
// Thai into pieces, and one word found should be one box, not five). The
// words are read as one text with a space between two words, so a query
// word that OCR cut in two is found across the cut. A box two matches share
// is given once.
std::vector<QRect> MatchingWordBoxes(const std::vector<TOcrWord> &words, const QString &query, TMatchMode mode);
