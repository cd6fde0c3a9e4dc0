#pragma once
// Where words may start in normalised text, for the search index.
//
// Thai has no spaces between words, so the starts come from ICU's dictionary
// word breaker (Thai locale), together with what Thai spelling itself says:
// a leading vowel (เ แ โ ใ ไ) always opens a syllable. Runs of letters or
// digits of other scripts start after anything that is not a letter or digit.
// Only starts of letters and digits are given, in increasing order.
#include <QString>

#include <vector>

std::vector<int> WordStarts(const QString &normalText);
