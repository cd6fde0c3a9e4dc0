/*
 * Reads and writes SANE options by name through sane_get_option_descriptor and
 * sane_control_option. Every call looks the option up afresh with Find, so an option that an
 * earlier setting made inactive reads as missing. The setters check capability, type, and the
 * option's range or word list before writing, and report a value the device adjusted as Inexact.
 * StartingResolution and SameText are free helpers for the window and the source.
 */
#include "platform/twain/saneoptions.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

bool SameText(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A default of 0.2 with choices {75, 150, 300} gives 150 (distances 125, 50, 100); {100, 300} ties
// at 100 and gives 300; a range {1, 1200} gives 200 and {300, 600} gives 300. With no choices the
// device's default is kept however small. std::max keeps clamp's bounds ordered when a range has
// min above max.
double StartingResolution(double deviceDefault, const std::vector<double> &choices, bool isRange)
{
    constexpr double kLeastPlausible = 50, kUsual = 200;
    if (deviceDefault >= kLeastPlausible || choices.empty())
        return deviceDefault;
    if (isRange && choices.size() == 2)
        return std::clamp(kUsual, choices[0], std::max(choices[0], choices[1]));
    double best = choices.front();
    for (double v : choices) {
        const double d = std::fabs(v - kUsual), bestD = std::fabs(best - kUsual);
        if (d < bestD || (d == bestD && v > best))
            best = v;
    }
    return best;
}

// Index 0 is skipped, as SANE reserves it for the option count. The first option with the name
// decides: an inactive one yields -1 even though it exists.
int TSaneOptions::Find(const char *name) const
{
    if (!handle_)
        return -1;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle_, i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0)
            return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
    }
}

std::optional<double> TSaneOptions::Number(const char *name) const
{
    const int i = Find(name);
    if (i < 0)
        return std::nullopt;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle_, i);
    if ((d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
        return std::nullopt;
    // One word more than the option's size is allocated; only the first word is returned, so a
    // vector option reads as its first element.
    std::vector<SANE_Word> words(static_cast<size_t>(d->size) / sizeof(SANE_Word) + 1);
    if (sane_control_option(handle_, i, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(words[0]) : static_cast<double>(words[0]);
}

std::optional<std::string> TSaneOptions::String(const char *name) const
{
    const int i = Find(name);
    if (i < 0)
        return std::nullopt;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle_, i);
    if (d->type != SANE_TYPE_STRING || d->size <= 0)
        return std::nullopt;
    // The extra byte keeps the text terminated even when the device fills the whole buffer.
    std::vector<char> text(static_cast<size_t>(d->size) + 1, '\0');
    if (sane_control_option(handle_, i, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return std::string(text.data());
}

std::vector<std::string> TSaneOptions::Strings(const char *name) const
{
    std::vector<std::string> out;
    const int i = Find(name);
    if (i < 0)
        return out;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle_, i);
    if (d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const *s = d->constraint.string_list; s && *s; ++s)
            out.emplace_back(*s);
    return out;
}

std::vector<double> TSaneOptions::NumberChoices(const char *name, bool *isRange) const
{
    std::vector<double> out;
    *isRange = false;
    const int i = Find(name);
    if (i < 0)
        return out;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle_, i);
    auto value = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w); };
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word *list = d->constraint.word_list;
        // Word lists hold their length in element 0.
        for (SANE_Word k = 1; k <= list[0]; ++k)
            out.push_back(value(list[k]));
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        *isRange = true;
        // A range's quantization step is not reported.
        out = {value(d->constraint.range->min), value(d->constraint.range->max)};
    }
    return out;
}

TOptionResult TSaneOptions::SetNumber(const char *name, double value)
{
    const int i = Find(name);
    if (i < 0)
        return TOptionResult::Missing;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle_, i);
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return TOptionResult::Refused;
    // Limiting the magnitude to 32767 keeps SANE_FIX inside a 32-bit word: 300.0 becomes 19660800.
    if (!std::isfinite(value) || std::fabs(value) > 32767.0)
        return TOptionResult::Refused;
    const SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
    // Values outside the device's constraint are refused rather than silently clamped.
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        // Bounds are compared in word units, which works for integer and fixed options alike
        // because both sides use the same scaling; the quantization step is not checked.
        if (word < d->constraint.range->min || word > d->constraint.range->max)
            return TOptionResult::Refused;
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        bool listed = false;
        const SANE_Word *list = d->constraint.word_list;
        for (SANE_Word k = 1; k <= list[0]; ++k)
            listed = listed || list[k] == word;
        if (!listed)
            return TOptionResult::Refused;
    }
    // A vector option gets the value in every element.
    std::vector<SANE_Word> words(
        static_cast<size_t>(std::max<SANE_Int>(d->size, sizeof(SANE_Word))) / sizeof(SANE_Word), word);
    SANE_Int info = 0;
    if (sane_control_option(handle_, i, SANE_ACTION_SET_VALUE, words.data(), &info) != SANE_STATUS_GOOD)
        return TOptionResult::Refused;
    // A value the device rewrote in words[0], or flagged as inexact, counts as Inexact: setting
    // 301 on a range device that stores 300 returns Inexact.
    return (info & SANE_INFO_INEXACT) || words[0] != word ? TOptionResult::Inexact : TOptionResult::Set;
}

TOptionResult TSaneOptions::SetString(const char *name, const std::string &value)
{
    const int i = Find(name);
    if (i < 0)
        return TOptionResult::Missing;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle_, i);
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || d->type != SANE_TYPE_STRING || d->size <= 0)
        return TOptionResult::Refused;
    // The text and its terminator must fit: an option of size 8 takes at most 7 characters.
    if (value.size() + 1 > static_cast<size_t>(d->size))
        return TOptionResult::Refused;
    std::vector<char> text(static_cast<size_t>(d->size), '\0');
    std::memcpy(text.data(), value.c_str(), value.size());
    SANE_Int info = 0;
    if (sane_control_option(handle_, i, SANE_ACTION_SET_VALUE, text.data(), &info) != SANE_STATUS_GOOD)
        return TOptionResult::Refused;
    // Unlike SetNumber, a text the device rewrote is not compared.
    return (info & SANE_INFO_INEXACT) ? TOptionResult::Inexact : TOptionResult::Set;
}
