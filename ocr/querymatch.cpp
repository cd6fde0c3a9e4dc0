#include "ocr/querymatch.h"

#include "ocr/ocrengine.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

std::vector<std::pair<int, int>> QueryMatches(const QString &text, const QString &query, TMatchMode mode)
{
    std::vector<std::pair<int, int>> matches;
    const TNormalText normal = NormaliseForSearch(text, mode);
    const QString &original = normal.Original;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString &word : query.split(space, Qt::SkipEmptyParts)) {
        const QString w = NormaliseForSearch(word, mode).Text;
        if (w.isEmpty())
            continue;
        for (qsizetype at = normal.Text.indexOf(w); at >= 0; at = normal.Text.indexOf(w, at + 1)) {
            const qsizetype after = at + w.size();
            if (after < normal.Text.size() && normal.Text[after].isMark())
                continue;
            const int begin = normal.Source[at];
            int end = normal.Source[after - 1] + 1;
            while (end < original.size() && original[end].isMark())
                ++end;
            matches.emplace_back(begin, end);
        }
    }
    return matches;
}

namespace {

// Whether b continues the line of a: they share most of the smaller height.
bool SameLine(const QRect &a, const QRect &b)
{
    const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return shared * 2 > std::min(a.height(), b.height());
}

} // namespace

namespace {

// The part of a word's box that holds [from, to) of its text, cut in
// proportion to the characters that take width (Thai vowel and tone marks
// above and below a letter take none): OCR often gives a Thai phrase as one
// word, and a hit at its start should not light up the rest of it.
QRect PartOfBox(const QRect &box, const QString &text, int from, int to)
{
    auto wide = [&text](int a, int b) {
        int n = 0;
        for (int k = a; k < b; ++k)
            n += text[k].isMark() ? 0 : 1;
        return n;
    };
    const int all = wide(0, int(text.size()));
    from = std::max(from, 0);
    to = std::min(to, int(text.size()));
    if (all == 0 || (from == 0 && to == int(text.size())))
        return box;
    const int before = wide(0, from), inside = wide(from, to);
    const int left = box.left() + int(std::lround(double(box.width()) * before / all));
    const int right = box.left() + int(std::lround(double(box.width()) * (before + inside) / all));
    return QRect(left, box.top(), std::max(right - left, 1), box.height());
}

} // namespace

std::vector<QRect> MatchingWordBoxes(const std::vector<TOcrWord> &words, const QString &query, TMatchMode mode)
{
    // Each word after NFC, one space apart; NFC never composes across a
    // space, so the joined text is its own NFC and offsets stay ours.
    QString joined;
    std::vector<int> starts;
    for (const TOcrWord &w : words) {
        if (!joined.isEmpty())
            joined += QLatin1Char(' ');
        starts.push_back(int(joined.size()));
        joined += w.Text.normalized(QString::NormalizationForm_C);
    }
    std::vector<std::pair<int, int>> matches = QueryMatches(joined, query, mode);
    std::sort(matches.begin(), matches.end());
    std::vector<QRect> boxes;
    auto add = [&boxes](const QRect &box) {
        if (!box.isEmpty() && std::find(boxes.begin(), boxes.end(), box) == boxes.end())
            boxes.push_back(box);
    };
    for (auto [begin, end] : matches) {
        // The word holding begin and every word up to end.
        auto first = std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin() - 1;
        QRect line;
        for (auto i = std::max<qsizetype>(first, 0); i < qsizetype(starts.size()) && starts[i] < end; ++i) {
            if (words[size_t(i)].Box.isEmpty())
                continue;
            const int length = (i + 1 < qsizetype(starts.size()) ? starts[size_t(i) + 1] - 1 : int(joined.size())) - starts[i];
            const QRect box = PartOfBox(words[size_t(i)].Box, joined.mid(starts[i], length), begin - starts[i],
                                        end - starts[i]);
            if (!line.isEmpty() && !SameLine(line, box)) {
                add(line);
                line = QRect();
            }
            line |= box;
        }
        add(line);
    }
    return boxes;
}
