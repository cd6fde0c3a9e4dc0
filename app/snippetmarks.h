#pragma once
// A search hit's snippet as rich text for the result list, with every place
// a word of the query matches shown in bold on a yellow ground:
//
//   label->setText(MarkedSnippet(hit.Snippet, QStringLiteral("กรุงเทพ"), TMatchMode::Loose));
//
// Matching is the search's own (ocr/normalise.h): in loose mode "กรุงเทพ"
// marks "กรุ๊งเทพ" too, and a mark covers the characters as they were read,
// tone marks included. The rest of the text is escaped.
#include "ocr/normalise.h"

#include <QString>

QString MarkedSnippet(const QString &snippet, const QString &query, TMatchMode mode);
