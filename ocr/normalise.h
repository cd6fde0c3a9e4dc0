#pragma once
// The one normalisation that page text and queries both go through before
// they are compared, so that what OCR returns and what a user types meet:
//
//   - Unicode NFC;
//   - sara am written as nikhahit + sara aa (what OCR often returns), with
//     any tone mark between them, becomes tone mark + sara am; a tone mark
//     typed after sara am moves before it;
//   - zero-width characters (ZWSP, ZWNJ, ZWJ, word joiner, BOM, soft hyphen)
//     are dropped;
//   - white space between two Thai characters is dropped (Thai separates
//     phrases, not words, by spaces, and OCR puts them anywhere); every other
//     run of white space becomes one space, none at either end;
//   - Latin (and every other cased) letter is case-folded;
//   - loose (the default): tone marks and the other Thai diacritics (mai
//     taikhu, thanthakhat, nikhahit, yamakkan, U+0E47..U+0E4E) are dropped
//     too, and the four upper vowels of the i and ue series (sara i, sara
//     ii, sara ue, sara uee: small strokes that tell them apart, which OCR
//     often takes one for another) all become sara ii; exact keeps them.
//
// Source says where each normalised character came from in Original (the
// NFC text), so a hit found in the normalised text can be shown in the
// text as it was read.
#include <QString>

#include <vector>

enum class TMatchMode { Loose, Exact };

struct TNormalText {
    QString Text;
    QString Original;        // the input after NFC
    std::vector<int> Source; // Source[i]: index in Original of Text[i]
};

TNormalText NormaliseForSearch(const QString &text, TMatchMode mode = TMatchMode::Loose);

// U+0E00..U+0E7F.
inline bool IsThai(QChar c) { return c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F; }
// Tone marks and the other Thai diacritics the loose mode drops.
inline bool IsThaiDiacritic(QChar c) { return c.unicode() >= 0x0E47 && c.unicode() <= 0x0E4E; }

// What a character of exact-form text is in loose form: a null QChar where
// loose drops it (a Thai diacritic), sara ii for sara i, ii, ue and uee, and
// the character itself otherwise.
inline QChar LooseChar(QChar c)
{
    if (IsThaiDiacritic(c))
        return QChar();
    if (c.unicode() >= 0x0E34 && c.unicode() <= 0x0E37)
        return QChar(0x0E35);
    return c;
}
