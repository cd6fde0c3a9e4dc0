/*
 * Computes where words may start in normalised text by merging two sources: a character scan,
 * which starts a word after a non-word character, at a change between Thai and other script, and
 * at a Thai leading vowel; and the boundaries of ICU's Thai dictionary breaker. The merged offsets
 * are sorted and deduplicated. The breaker is created once as a shared prototype under a mutex and
 * cloned for each call.
 */
#include "ocr/segment.h"

#include "ocr/normalise.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Thai marks count as word characters so a run does not break at a tone mark, though they are
// never themselves starts.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || (IsThai(c) && c.isMark()); }

bool IsLeadingVowel(QChar c) { return c.unicode() >= 0x0E40 && c.unicode() <= 0x0E44; }

// Making a dictionary breaker loads its data; clones of one are cheap.
std::unique_ptr<icu::BreakIterator> NewThaiBreaker()
{
    static std::mutex lock;
    static std::unique_ptr<icu::BreakIterator> prototype;
    std::lock_guard<std::mutex> guard(lock);
    // A failed creation leaves the prototype null, so creation is retried on the next call and
    // WordStarts falls back on its own scan.
    if (!prototype) {
        UErrorCode status = U_ZERO_ERROR;
        prototype.reset(icu::BreakIterator::createWordInstance(icu::Locale("th", "TH"), status));
        if (U_FAILURE(status))
            prototype.reset();
    }
    return prototype ? std::unique_ptr<icu::BreakIterator>(prototype->clone()) : nullptr;
}

} // namespace

std::vector<int> WordStarts(const QString &text)
{
    std::vector<int> starts;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        QChar c = text[i];
        if (!IsWordChar(c) || c.isMark())
            continue;
        bool afterOther = i == 0 || !IsWordChar(text[i - 1]);
        bool scriptChange = i > 0 && IsThai(c) != IsThai(text[i - 1]);
        if (afterOther || scriptChange || (IsThai(c) && IsLeadingVowel(c)))
            starts.push_back(i);
    }
    if (std::unique_ptr<icu::BreakIterator> breaker = NewThaiBreaker()) {
        // Aliases the QString's UTF-16 buffer without copying, so breaker offsets are QString
        // indices.
        icu::UnicodeString u(false, reinterpret_cast<const UChar *>(text.utf16()), n); // read-only alias
        breaker->setText(u);
        // The breaker also returns the text's end, n, which the p < n test drops.
        for (int32_t p = breaker->first(); p != icu::BreakIterator::DONE; p = breaker->next())
            if (p < n && IsWordChar(text[p]) && !text[p].isMark())
                starts.push_back(p);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}
