/*
 * Applies one hint string as both tooltip and status tip to a widget or an action. The text before
 * the first "|" becomes the tooltip and the text after it the status tip; for example,
 * "Save|Writes the file" gives "Save" and "Writes the file".
 */
#include "platform/ui/hint.h"

#include <QAction>
#include <QWidget>

namespace {
std::pair<QString, QString> split(const QString &hint)
{
    int bar = hint.indexOf(QLatin1Char('|'));
    // Without a bar, the whole hint is used as both the tooltip and the status tip.
    if (bar < 0)
        return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}
} // namespace

void SetHint(QWidget *w, const QString &hint)
{
    auto [shortHint, longHint] = split(hint);
    w->setToolTip(shortHint);
    w->setStatusTip(longHint);
}

void SetHint(QAction *a, const QString &hint)
{
    auto [shortHint, longHint] = split(hint);
    a->setToolTip(shortHint);
    a->setStatusTip(longHint);
}
