#pragma once
// The keys of the search index: what a page is listed under, and what a query
// word is looked up by.
//
// A page is listed under the first kIndexKeyLength characters (loose form,
// cut at a space) that follow every place a word may start (segment.h), and
// every place where the text had white space between Thai letters. A
// query word found in a page starts at such a place when it begins a word
// there, so looking up the pages listed under a key that starts with the
// query word's own first characters finds it without splitting the query:
// the dictionary need not cut the query as it cut the page. Each candidate
// is then checked against the page's whole normalised text.
#include <QString>
#include <QStringList>

constexpr int kIndexKeyLength = 6;

// The distinct keys of a page's text, in no particular order.
QStringList IndexTerms(const QString &pageText);

// What to look a query word up by (a key prefix): its first characters in
// loose form; empty when nothing of the word is left after normalisation.
QString QueryKey(const QString &word);
