/*
 * Turns text into one byte per UTF-16 unit and counts a query word's occurrences in those bytes.
 * LooseBytes stores page text in this form, LooseQueryBytes turns a query word into the same form,
 * and CountLoose counts its hits with memmem.
 */
#include "store/loosetext.h"

#include <cstring>

namespace {

constexpr char kOther = 0x01;
constexpr char kOtherMark = 0x02;

// Exactly the characters Byte maps one to one; anything else would give an ambiguous byte.
bool InForm(char16_t c) { return (c >= 0x20 && c < 0x80) || (c >= 0x0E00 && c <= 0x0E7F); }

char Byte(QChar c)
{
    char16_t u = c.unicode();
    if (u < 0x20)
        return kOther; // 0x01 and 0x02 stand for what the form does not keep
    if (u < 0x80)
        return char(u);
    if (u >= 0x0E00 && u <= 0x0E7F)
        return char(0x80 + (u - 0x0E00));
    return c.isMark() ? kOtherMark : kOther;
}

bool IsMarkByte(char b)
{
    if (b == kOtherMark)
        return true;
    auto u = static_cast<unsigned char>(b);
    // Reverses Byte's mapping to ask Qt: 0xB1 goes back to U+0E31, which Qt reports as a mark.
    return u >= 0x80 && QChar(char16_t(0x0E00 + (u - 0x80))).isMark();
}

} // namespace

QByteArray LooseBytes(const QString &looseText)
{
    // One byte per QString unit, so byte offsets equal string offsets.
    QByteArray out(looseText.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < looseText.size(); ++i)
        out[i] = Byte(looseText[i]);
    return out;
}

std::optional<QByteArray> LooseQueryBytes(const QString &looseWord)
{
    for (QChar c : looseWord)
        if (!InForm(c.unicode()))
            return std::nullopt;
    return LooseBytes(looseWord);
}

int CountLoose(const QByteArray &text, const QByteArray &word, int *first)
{
    if (first)
        *first = -1;
    if (word.isEmpty())
        return 0;
    int count = 0;
    const char *begin = text.constData();
    const char *end = begin + text.size();
    // After each hit the loop's ++at resumes one past its start, so in "aaa" the word "aa" counts
    // twice.
    for (const char *at = begin; at + word.size() <= end; ++at) {
        at = static_cast<const char *>(memmem(at, size_t(end - at), word.constData(), size_t(word.size())));
        if (!at)
            break;
        const char *after = at + word.size();
        // A hit that ends at the end of the text has no following byte and is always counted.
        if (after < end && IsMarkByte(*after))
            continue;
        if (count++ == 0 && first)
            *first = int(at - begin);
    }
    return count;
}
