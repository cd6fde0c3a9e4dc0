#include "ocr/querymatch.h"

#include "ocr/ocrengine.h"

#include <QRegularExpression>

#include <algorithm>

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
            const QRect &box = words[size_t(i)].Box;
            if (box.isEmpty())
                continue;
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
