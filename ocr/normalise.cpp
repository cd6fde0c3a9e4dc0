/*
 * Puts page text and queries into the one form search compares, in a single pass over the NFC
 * text. NormaliseForSearch decides for each character whether it is dropped, reordered or
 * case-folded. Builder appends what is kept and records in Source the Original index of each
 * output character. White space is held back until a kept character follows, so no space is
 * written at either end.
 */
#include "ocr/normalise.h"

namespace {

constexpr char16_t kNikhahit = 0x0E4D;
constexpr char16_t kSaraAa = 0x0E32;
constexpr char16_t kSaraAm = 0x0E33;

bool IsToneMark(QChar c) { return c.unicode() >= 0x0E48 && c.unicode() <= 0x0E4B; }

bool IsZeroWidth(QChar c)
{
    switch (c.unicode()) {
    case 0x200B: // zero width space
    case 0x200C: // zero width non-joiner
    case 0x200D: // zero width joiner
    case 0x2060: // word joiner
    case 0xFEFF: // byte order mark / zero width no-break space
    case 0x00AD: // soft hyphen
        return true;
    default: return false;
    }
}

class Builder {
public:
    Builder(TNormalText &out, TMatchMode mode) : out_(out), mode_(mode) {}

    // Only the first white-space character of a run sets spaceFrom_, so the single space written
    // maps back to where the run began.
    void Space(int from)
    {
        if (!pendingSpace_)
            spaceFrom_ = from;
        pendingSpace_ = true;
    }

    void Put(QChar c, int from)
    {
        if (mode_ == TMatchMode::Loose) {
            c = LooseChar(c);
            if (c.isNull())
                return;
        }
        // In loose mode a diacritic dropped by LooseChar returns before this test, so a held space
        // stays pending for the next kept character.
        if (pendingSpace_ && !out_.Text.isEmpty() && !(IsThai(out_.Text.back()) && IsThai(c)))
            Append(QLatin1Char(' '), spaceFrom_);
        pendingSpace_ = false;
        Append(c, from);
    }

private:
    void Append(QChar c, int from)
    {
        out_.Text.append(c);
        out_.Source.push_back(from);
    }
    TNormalText &out_;
    TMatchMode mode_;
    bool pendingSpace_ = false;
    int spaceFrom_ = 0;
};

} // namespace

TNormalText NormaliseForSearch(const QString &text, TMatchMode mode)
{
    TNormalText out;
    out.Original = text.normalized(QString::NormalizationForm_C);
    const QString &s = out.Original;
    out.Text.reserve(s.size());
    out.Source.reserve(s.size());
    Builder b(out, mode);
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (IsZeroWidth(c))
            continue;
        if (c.isSpace()) {
            b.Space(i);
            continue;
        }
        if (c.unicode() == kNikhahit) {
            int j = i + 1;
            while (j < s.size() && IsToneMark(s[j]))
                ++j;
            if (j < s.size() && s[j].unicode() == kSaraAa) {
                for (int k = i + 1; k < j; ++k)
                    b.Put(s[k], k);
                // Example: nikhahit, mai ek, sara aa at i..i+2 give mai ek (source i+1), then sara
                // am (source i); setting i to j, with the loop's ++i, skips sara aa.
                b.Put(QChar(kSaraAm), i);
                i = j;
                continue;
            }
        }
        if (c.unicode() == kSaraAm && i + 1 < s.size() && IsToneMark(s[i + 1])) {
            b.Put(s[i + 1], i + 1);
            b.Put(c, i);
            ++i;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            // Outside the Basic Multilingual Plane: kept as it is.
            b.Put(c, i);
            b.Put(s[i + 1], i + 1);
            ++i;
            continue;
        }
        b.Put(c.toCaseFolded(), i);
    }
    return out;
}
