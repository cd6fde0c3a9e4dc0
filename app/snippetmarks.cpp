/*
 * Turns a snippet into HTML. A flag per character marks the query's match ranges, then one pass
 * escapes each character and opens or closes a bold span where the flags change.
 */
#include "app/snippetmarks.h"

#include "ocr/querymatch.h"

#include <vector>

QString MarkedSnippet(const QString &snippet, const QString &query, TMatchMode mode)
{
    const QString original = snippet.normalized(QString::NormalizationForm_C);
    std::vector<bool> marked(original.size(), false);
    for (auto [begin, end] : QueryMatches(original, query, mode))
        for (int i = begin; i < end; ++i)
            marked[i] = true;
    QString html;
    bool open = false;
    for (int i = 0; i < original.size(); ++i) {
        // Tags are written only when the flag changes, so adjoining or overlapping ranges merge
        // into one span.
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
