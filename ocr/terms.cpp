#include "ocr/terms.h"

#include "ocr/normalise.h"
#include "ocr/segment.h"

#include <QSet>

QStringList IndexTerms(const QString &pageText)
{
    // Words are found in the exact form, where the dictionary knows them;
    // the keys are taken from the loose form, which both modes look up by.
    TNormalText exact = NormaliseForSearch(pageText, TMatchMode::Exact);
    std::vector<int> starts = WordStarts(exact.Text);
    // A space the page had between two Thai letters is gone from the
    // normalised text, but it is where the printer (or OCR) saw a break: a
    // word may start there even where the dictionary reads on.
    for (int i = 1; i < exact.Text.size(); ++i)
        for (int k = exact.Source[i - 1] + 1; k < exact.Source[i]; ++k)
            if (exact.Original[k].isSpace() && !exact.Text[i].isMark()) {
                starts.push_back(i);
                break;
            }
    QString loose;
    std::vector<int> looseAt(exact.Text.size() + 1);
    loose.reserve(exact.Text.size());
    for (int i = 0; i < exact.Text.size(); ++i) {
        looseAt[i] = int(loose.size());
        QChar c = LooseChar(exact.Text[i]);
        if (!c.isNull())
            loose.append(c);
    }
    looseAt[exact.Text.size()] = int(loose.size());
    QSet<QString> keys;
    for (int s : starts) {
        QString key = loose.mid(looseAt[s], kIndexKeyLength);
        int space = int(key.indexOf(QLatin1Char(' ')));
        if (space >= 0)
            key.truncate(space);
        if (!key.isEmpty())
            keys.insert(key);
    }
    return QStringList(keys.begin(), keys.end());
}

QString QueryKey(const QString &word)
{
    QString loose = NormaliseForSearch(word, TMatchMode::Loose).Text;
    int space = int(loose.indexOf(QLatin1Char(' ')));
    if (space >= 0)
        loose.truncate(space);
    return loose.left(kIndexKeyLength);
}
