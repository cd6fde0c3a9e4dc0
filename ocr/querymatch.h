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

// The boxes of the words (in reading order) that a match covers, each word
// once. The words are read as one text with a space between two words, so a
// query word that OCR cut in two (common in Thai) marks both pieces.
std::vector<QRect> MatchingWordBoxes(const std::vector<TOcrWord> &words, const QString &query, TMatchMode mode);
