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
    std::vector<bool> covered(words.size(), false);
    for (auto [begin, end] : QueryMatches(joined, query, mode)) {
        // The word holding begin and every word up to end.
        auto first = std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin() - 1;
        for (auto i = std::max<qsizetype>(first, 0); i < qsizetype(starts.size()) && starts[i] < end; ++i)
            covered[i] = true;
    }
    std::vector<QRect> boxes;
    for (size_t i = 0; i < words.size(); ++i)
        if (covered[i] && !words[i].Box.isEmpty())
            boxes.push_back(words[i].Box);
    return boxes;
}
