#include "app/snippetmarks.h"

#include <QRegularExpression>

#include <vector>

QString MarkedSnippet(const QString &snippet, const QString &query, TMatchMode mode)
{
    TNormalText text = NormaliseForSearch(snippet, mode);
    const QString &original = text.Original;
    std::vector<bool> marked(original.size(), false);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString &word : query.split(space, Qt::SkipEmptyParts)) {
        QString normal = NormaliseForSearch(word, mode).Text;
        if (normal.isEmpty())
            continue;
        for (qsizetype at = text.Text.indexOf(normal); at >= 0; at = text.Text.indexOf(normal, at + 1)) {
            // As in the search: a word that stops before a combining mark
            // has matched only part of a character.
            qsizetype after = at + normal.size();
            if (after < text.Text.size() && text.Text[after].isMark())
                continue;
            int begin = text.Source[at];
            int end = text.Source[at + normal.size() - 1] + 1;
            // What follows the last matched character and belongs to it
            // (a tone mark loose mode skipped) is marked with it.
            while (end < original.size() && original[end].isMark())
                ++end;
            for (int i = begin; i < end; ++i)
                marked[i] = true;
        }
    }
    QString html;
    bool open = false;
    for (int i = 0; i < original.size(); ++i) {
        if (marked[i] != open) {
            html += marked[i] ? QStringLiteral("<b style=\"background-color:#fff2a8\">") : QStringLiteral("</b>");
            open = marked[i];
        }
        html += QString(original[i]).toHtmlEscaped();
    }
    if (open)
        html += QStringLiteral("</b>");
    return html;
}
