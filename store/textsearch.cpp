#include "store/textsearch.h"

#include "ocr/terms.h"
#include "store/loosetext.h"
#include "store/pagetext.h"
#include "store/sqlrows.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

struct QueryWord {
    QString normal; // in the mode of the search
    QString key;    // index key prefix (loose)
};

std::vector<QueryWord> QueryWords(const QString &query, TMatchMode mode)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    std::vector<QueryWord> words;
    for (const QString &w : query.split(space, Qt::SkipEmptyParts)) {
        QueryWord q{NormaliseForSearch(w, mode).Text, QueryKey(w)};
        if (!q.key.isEmpty() && !q.normal.isEmpty())
            words.push_back(q);
    }
    return words;
}

// Looking a key up costs one record fetch per page listed under it, spread
// over the whole table; a common word (a first name, "จังหวัด") is listed
// under a good part of the archive. So every word is first looked up with a
// cap: a word under the cap gives its complete list, and the shortest
// complete list is enough to choose the candidates, since every candidate is
// checked against its whole text anyway. Only a query of nothing but common
// words reads their complete lists.
constexpr int kProbeRows = 3000;

struct Listing {
    std::set<int> pages;
    bool complete = true;
};

Listing PagesUnder(TIBDatabase &db, const QString &key, int cap)
{
    Listing l;
    std::vector<fb::Values> rows =
        cap > 0 ? SelectRows(db, QStringLiteral("SELECT FIRST %1 PAGEID FROM PAGETERM WHERE TERM STARTING WITH ?").arg(cap),
                       {key})
                : SelectRows(db, QStringLiteral("SELECT PAGEID FROM PAGETERM WHERE TERM STARTING WITH ?"), {key});
    for (const fb::Values &r : rows)
        l.pages.insert(r[0].toInt());
    l.complete = cap <= 0 || int(rows.size()) < cap;
    return l;
}

std::set<int> Intersect(const std::set<int> &a, const std::set<int> &b)
{
    std::set<int> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.begin()));
    return both;
}

// For every word, the pages stored lately (their keys not yet moved into
// PAGETERM) that have a key starting with the word's key. The engine passes
// on the rows that hold a word's key bytes anywhere; the records decide.
std::vector<std::set<int>> NewPagesUnder(TIBDatabase &db, const std::vector<QueryWord> &words)
{
    std::vector<std::set<int>> pages(words.size());
    if (!HasTable(db, "PAGETERMNEW"))
        return pages;
    std::vector<QByteArray> keys;
    QString holds;
    std::vector<QVariant> params;
    for (const QueryWord &w : words) {
        keys.push_back(w.key.toUtf8());
        holds += holds.isEmpty() ? QStringLiteral("TERMS CONTAINING ?") : QStringLiteral(" OR TERMS CONTAINING ?");
        params.push_back(keys.back());
    }
    for (const fb::Values &r : SelectRows(db, QStringLiteral("SELECT PAGEID, TERMS FROM PAGETERMNEW WHERE ") + holds,
                                          params)) {
        const QByteArray terms = r[1].toByteArray();
        for (QByteArrayView term : KeysOfTermRecords(terms))
            for (size_t i = 0; i < words.size(); ++i)
                if (term.startsWith(keys[i]))
                    pages[i].insert(r[0].toInt());
    }
    return pages;
}

std::set<int> Candidates(TIBDatabase &db, const std::vector<QueryWord> &words)
{
    const std::vector<std::set<int>> lately = NewPagesUnder(db, words);
    std::vector<Listing> probes;
    for (size_t i = 0; i < words.size(); ++i) {
        probes.push_back(PagesUnder(db, words[i].key, kProbeRows));
        probes.back().pages.insert(lately[i].begin(), lately[i].end());
    }
    std::optional<std::set<int>> candidates;
    for (const Listing &l : probes)
        if (l.complete)
            candidates = candidates ? Intersect(*candidates, l.pages) : l.pages;
    if (candidates)
        return *candidates;
    auto all = [&](size_t i) {
        std::set<int> pages = PagesUnder(db, words[i].key, 0).pages;
        pages.insert(lately[i].begin(), lately[i].end());
        return pages;
    };
    std::set<int> both = all(0);
    for (size_t i = 1; i < words.size() && !both.empty(); ++i)
        both = Intersect(both, all(i));
    return both;
}

// A hit that stops before a combining mark has matched only part of what the
// page shows as one character: "เชียงใหม" is not on a page that says
// "เชียงใหม่" when tone marks count.
bool EndsInsideCharacter(const QString &text, qsizetype end) { return end < text.size() && text[end].isMark(); }

// Fills hit when every word is on the page.
bool Check(const QString &content, const std::vector<QueryWord> &words, TMatchMode mode, TSearchHit &hit)
{
    TNormalText page = NormaliseForSearch(content, mode);
    int first = -1, firstEnd = -1, score = 0;
    for (const QueryWord &w : words) {
        int count = 0;
        for (qsizetype at = page.Text.indexOf(w.normal); at >= 0; at = page.Text.indexOf(w.normal, at + 1)) {
            if (EndsInsideCharacter(page.Text, at + w.normal.size()))
                continue;
            if (count++ == 0 && (first < 0 || at < first)) {
                first = int(at);
                firstEnd = int(at + w.normal.size());
            }
        }
        if (count == 0)
            return false;
        score += count;
    }
    hit.Score = score;
    int begin = page.Source[first];
    int end = page.Source[firstEnd - 1] + 1;
    hit.Snippet = Snippet(page.Original, begin, end);
    return true;
}


// Runs sql (one "%1" for the marks) for ids, a hundred at a time: one
// prepared statement for every batch, unused marks left null.
template <class Row>
void ForBatches(TIBDatabase &db, const QString &sql, const std::vector<int> &ids, Row row,
                const std::vector<QVariant> &more = {})
{
    constexpr size_t kBatch = 100;
    const QString marks = QStringLiteral("?") + QStringLiteral(",?").repeated(int(kBatch - 1));
    for (size_t at = 0; at < ids.size(); at += kBatch) {
        size_t n = std::min(kBatch, ids.size() - at);
        std::vector<QVariant> params(ids.begin() + at, ids.begin() + at + n);
        params.resize(kBatch);
        params.insert(params.end(), more.begin(), more.end());
        for (const fb::Values &r : SelectRows(db, sql.arg(marks), params))
            row(r);
    }
}

// The text of each page in ids. A page's text comes in the row itself when
// it fits a string (most do), so a server answers in one round trip per
// batch, not per page.
std::map<int, QString> Contents(TIBDatabase &db, const std::vector<int> &ids)
{
    std::map<int, QString> texts;
    ForBatches(db,
               QStringLiteral("SELECT T.PAGEID, T.CONTENT, CASE WHEN CHAR_LENGTH(T.CONTENT) <= 8000 "
                              "THEN CAST(T.CONTENT AS VARCHAR(8000) CHARACTER SET UTF8) END "
                              "FROM PAGETEXT T WHERE T.PAGEID IN (%1)"),
               ids, [&](const fb::Values &r) {
                   texts[r[0].toInt()] = !r[2].isNull() ? r[2].toString()
                                         : r[1].isNull() ? QString()
                                                         : QString::fromUtf8(db.impl()->conn.ReadBlob(r[1].toByteArray()));
               });
    return texts;
}

// The query's words in the stored loose form of the pages; nothing when the
// pages' own text must be compared (the exact mode, or a character that form
// does not keep).
std::optional<std::vector<QByteArray>> LooseWords(const std::vector<QueryWord> &words, TMatchMode mode)
{
    if (mode != TMatchMode::Loose)
        return std::nullopt;
    std::vector<QByteArray> out;
    for (const QueryWord &w : words) {
        std::optional<QByteArray> b = LooseQueryBytes(w.normal);
        if (!b)
            return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

// The score of a page by its stored loose form (what Check counts); 0 when a
// word is missing.
int LooseScore(const QByteArray &page, const std::vector<QByteArray> &words)
{
    int score = 0;
    for (const QByteArray &w : words) {
        int n = CountLoose(page, w);
        if (n == 0)
            return 0;
        score += n;
    }
    return score;
}

// Where each page in ids is in its folder (1 for the first page).
void NumberInFolder(TIBDatabase &db, std::vector<std::pair<int, TSearchHit>> &hits)
{
    std::vector<int> ids;
    for (const auto &h : hits)
        ids.push_back(h.first);
    std::map<int, int> numbers;
    ForBatches(db,
               QStringLiteral("SELECT T.PAGEID, (SELECT COUNT(*) FROM IMAGEFILE I "
                              "WHERE I.DOCNO = T.DOCNO AND I.PAGENO <= T.PAGENO) FROM PAGETEXT T WHERE T.PAGEID IN (%1)"),
               ids, [&](const fb::Values &r) { numbers[r[0].toInt()] = r[1].toInt(); });
    for (auto &[id, hit] : hits)
        hit.PageInFolder = numbers[id];
}

// Best pages first (most occurrences), then by cabinet and folder, then by
// what last gives: the number in the folder, or PAGENO before the pages are
// numbered (within one folder that is the same order).
template <class Last> bool Ranks(const TSearchHit &a, const TSearchHit &b, Last last)
{
    if (a.Score != b.Score)
        return a.Score > b.Score;
    if (a.Cabinet != b.Cabinet)
        return a.Cabinet < b.Cabinet;
    if (a.Folder != b.Folder)
        return a.Folder < b.Folder;
    return last(a) < last(b);
}

bool BetterByPageNo(const TSearchHit &a, const TSearchHit &b)
{
    return Ranks(a, b, [](const TSearchHit &h) { return h.PageNo; });
}

bool Better(const TSearchHit &a, const TSearchHit &b)
{
    return Ranks(a, b, [](const TSearchHit &h) { return h.PageInFolder; });
}

} // namespace

QString Snippet(const QString &text, int begin, int end, int context)
{
    int from = std::max(0, begin - context);
    int to = std::min(int(text.size()), end + context);
    // Widen to the nearest white space so that no word is cut in half.
    for (int i = from; i > 0 && i > from - 15; --i)
        if (text[i - 1].isSpace()) {
            from = i;
            break;
        }
    for (int i = to; i < text.size() && i < to + 15; ++i)
        if (text[i].isSpace()) {
            to = i;
            break;
        }
    QString s = text.mid(from, to - from).simplified();
    if (from > 0)
        s.prepend(QChar(0x2026));
    if (to < text.size())
        s.append(QChar(0x2026));
    return s;
}

std::vector<TSearchHit> SearchPageText(TIBDatabase &db, const QString &query, TMatchMode mode, int limit, int *total)
{
    if (total)
        *total = 0;
    if (!HasTable(db, "PAGETERM"))
        throw EDatabaseError("Search is unavailable: this archive has no page text yet "
                             "(borvane-admin upgrade adds it)");
    std::vector<QueryWord> words = QueryWords(query, mode);
    std::vector<TSearchHit> hits;
    if (words.empty())
        return hits;
    std::set<int> candidates = Candidates(db, words);
    // First where each candidate is and, when the page's loose form is kept
    // and current, whether it holds every word and how often: no page text
    // is read or normalised for that.
    std::optional<std::vector<QByteArray>> loose = LooseWords(words, mode);
    const bool kept = loose && HasTable(db, "PAGELOOSE");
    std::map<int, TSearchHit> found; // PAGEID: a hit still without its snippet
    std::vector<int> unchecked;      // the candidates to check by their text
    // The engine passes on only the kept forms that hold every word's bytes
    // (CONTAINING may also pass more, never less); CountLoose decides.
    QString holds;
    std::vector<QVariant> wordBytes;
    if (kept)
        for (const QByteArray &w : *loose) {
            holds += QStringLiteral(" AND L.LOOSE CONTAINING ?");
            wordBytes.push_back(w);
        }
    ForBatches(
        db,
        kept ? QStringLiteral("SELECT T.PAGEID, L.LOOSE FROM PAGETEXT T "
                              "LEFT JOIN PAGELOOSE L ON L.PAGEID = T.PAGEID AND L.READAT = T.READAT "
                              "WHERE T.PAGEID IN (%1) AND (L.LOOSE IS NULL OR (1 = 1%2))")
                   .arg(QStringLiteral("%1"), holds)
             : QStringLiteral("SELECT T.PAGEID, CAST(NULL AS VARCHAR(1) CHARACTER SET OCTETS) "
                              "FROM PAGETEXT T WHERE T.PAGEID IN (%1)"),
        std::vector<int>(candidates.begin(), candidates.end()),
        [&](const fb::Values &r) {
            TSearchHit hit;
            if (r[1].isNull())
                unchecked.push_back(r[0].toInt());
            else if ((hit.Score = LooseScore(r[1].toByteArray(), *loose)) == 0)
                return;
            found.emplace(r[0].toInt(), std::move(hit));
        },
        wordBytes);
    // Then where the pages that may be hits are (one deleted meanwhile is
    // no hit).
    std::vector<int> maybe;
    for (const auto &f : found)
        maybe.push_back(f.first);
    std::set<int> located;
    ForBatches(db,
               QStringLiteral("SELECT T.PAGEID, T.DOCNO, T.PAGENO, G.DESCRIPT, D.DESCRIPT FROM PAGETEXT T "
                              "JOIN DOCUMENT D ON D.DOCNO = T.DOCNO JOIN GROUPFILE G ON G.GROUPID = D.GROUPID "
                              "WHERE T.PAGEID IN (%1)"),
               maybe, [&](const fb::Values &r) {
                   TSearchHit &hit = found[r[0].toInt()];
                   hit.DocNo = r[1].toInt();
                   hit.PageNo = r[2].toInt();
                   hit.Cabinet = r[3].toString();
                   hit.Folder = r[4].toString();
                   located.insert(r[0].toInt());
               });
    for (int id : maybe)
        if (!located.count(id)) {
            found.erase(id);
            unchecked.erase(std::remove(unchecked.begin(), unchecked.end(), id), unchecked.end());
        }
    std::map<int, QString> texts = Contents(db, unchecked);
    for (int id : unchecked) {
        auto it = found.find(id);
        if (!Check(texts[id], words, mode, it->second))
            found.erase(it);
    }
    const std::set<int> withSnippet(unchecked.begin(), unchecked.end());
    std::vector<std::pair<int, TSearchHit>> ranked(std::make_move_iterator(found.begin()),
                                                   std::make_move_iterator(found.end()));
    std::sort(ranked.begin(), ranked.end(),
              [](const auto &a, const auto &b) { return BetterByPageNo(a.second, b.second); });
    if (total)
        *total = int(ranked.size());
    if (limit > 0 && int(ranked.size()) > limit) {
        // Pages of two folders of the same name in one cabinet interleave by
        // their number in the folder: keep all that tie with the last one.
        size_t keep = size_t(limit);
        const TSearchHit &last = ranked[keep - 1].second;
        while (keep < ranked.size() && ranked[keep].second.Score == last.Score &&
               ranked[keep].second.Cabinet == last.Cabinet && ranked[keep].second.Folder == last.Folder)
            ++keep;
        ranked.resize(keep);
    }
    NumberInFolder(db, ranked);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return Better(a.second, b.second); });
    if (limit > 0 && int(ranked.size()) > limit)
        ranked.resize(size_t(limit));
    // Then the snippets of the pages given back, from their text.
    std::vector<int> needText;
    for (const auto &[id, hit] : ranked)
        if (!withSnippet.count(id))
            needText.push_back(id);
    texts = Contents(db, needText);
    hits.reserve(ranked.size());
    for (auto &[id, hit] : ranked) {
        if (!withSnippet.count(id)) {
            int score = hit.Score;
            Check(texts[id], words, mode, hit);
            hit.Score = score;
        }
        hits.push_back(std::move(hit));
    }
    return hits;
}
