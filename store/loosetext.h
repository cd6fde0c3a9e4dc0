#pragma once
// A page's text in the loose form the search compares (NormaliseForSearch,
// TMatchMode::Loose), kept beside the page as one byte a character so that a
// query checks thousands of candidate pages without normalising their text
// again:
//
//   QByteArray kept = LooseBytes(NormaliseForSearch(text).Text);   // stored
//   std::optional<QByteArray> word = LooseQueryBytes(normalWord);  // a query word
//   int n = CountLoose(kept, *word);   // what the search counts on the text
//
// ASCII stays as it is; the Thai block U+0E00..U+0E7F becomes 0x80..0xFF; any
// other character becomes 0x02 when it is a combining mark and 0x01
// otherwise, so a query word holding such a character (or a control
// character) cannot be looked for in this form.
#include <QByteArray>
#include <QString>

#include <optional>

QByteArray LooseBytes(const QString &looseText);

// The word in that form; nothing when it holds a character the form does not
// keep (the search then compares the page text itself).
std::optional<QByteArray> LooseQueryBytes(const QString &looseWord);

// How often word occurs in text, every start counted (overlapping ones too),
// except where the character after it is a combining mark: there the hit ends
// inside what the page shows as one character. Of every counted hit the
// first one's position is given in first (-1 when none).
int CountLoose(const QByteArray &text, const QByteArray &word, int *first = nullptr);
