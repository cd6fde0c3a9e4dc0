#include "store/pagetext.h"

#include "ocr/normalise.h"
#include "ocr/terms.h"
#include "platform/db/create.h"
#include "schema/tambraschema.h"
#include "store/loosetext.h"
#include "store/sqlrows.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

constexpr int kLooseBytes = 16000; // PAGELOOSE.LOOSE: a longer text is checked by itself

QString BlobText(TIBDatabase &db, const QVariant &blobId)
{
    return blobId.isNull() ? QString() : QString::fromUtf8(StoreConnection(db).ReadBlob(blobId.toByteArray()));
}

// PAGETERM.TERM holds 24 bytes: six characters never take more.
constexpr int kKeyBytes = 24;

constexpr int kRecord = kKeyBytes + 1;

// One record per key: its UTF-8 length, then 24 bytes (see PAGETEXT_STORE).
QByteArray TermRecords(const QStringList &terms)
{
    QByteArray out;
    out.reserve(terms.size() * kRecord);
    for (const QString &t : terms) {
        QByteArray utf8 = t.toUtf8();
        if (utf8.size() > kKeyBytes)
            continue;
        out.append(char(utf8.size()));
        out.append(utf8);
        out.append(QByteArray(kRecord - 1 - utf8.size(), '\0'));
    }
    return out;
}

// Which system table lists an object a "CREATE <kind> <name>" makes.
QString ExistsQuery(const QString &kind)
{
    if (kind.endsWith(QLatin1String("TABLE")))
        return QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?");
    if (kind == QLatin1String("GENERATOR"))
        return QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?");
    if (kind.endsWith(QLatin1String("INDEX")))
        return QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?");
    if (kind.endsWith(QLatin1String("TRIGGER")))
        return QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?");
    if (kind.endsWith(QLatin1String("PROCEDURE")))
        return QStringLiteral("SELECT CAST(SUBSTRING(RDB$PROCEDURE_SOURCE FROM 1 FOR 8000) AS VARCHAR(8000) CHARACTER SET UTF8) "
                              "FROM RDB$PROCEDURES "
                              "WHERE RDB$PROCEDURE_NAME = ?");
    return QString();
}

struct SchemaObject {
    QString statement;
    QString existsQuery; // empty: not an object we can look up
    QString name;
    QString body; // a procedure's text after AS, as the engine keeps it; empty for the rest
};

// What an upgrade may fail to make and the archive still work as before: a
// server user may be allowed no new table or generator. Without PAGELOOSE
// the search compares the text itself, without GEN_PAGETERM_RULES keys of
// the first rules stay, and without the tables and procedures that move the
// keys of pages stored lately (PAGETERMNEW) the store procedure is not
// replaced and puts the keys of every page straight into PAGETERM.
bool Optional(const QString &name)
{
    static const QStringList optional{QStringLiteral("PAGELOOSE"), QStringLiteral("GEN_PAGETERM_RULES"),
                                      QStringLiteral("PAGETERMNEW"), QStringLiteral("PAGETERMMOVE"),
                                      QStringLiteral("PAGETERM_KEYS"), QStringLiteral("PAGETERM_MERGE")};
    return optional.contains(name);
}

std::vector<SchemaObject> PageTextObjects()
{
    static const QRegularExpression create(
        QStringLiteral("^(?:\\s|/\\*.*?\\*/)*CREATE\\s+((?:GLOBAL\\s+TEMPORARY\\s+)?TABLE|GENERATOR|UNIQUE\\s+INDEX|INDEX|OR\\s+ALTER\\s+TRIGGER|"
                       "OR\\s+ALTER\\s+PROCEDURE)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    std::vector<SchemaObject> objects;
    for (const QString &st : SplitScript(PageTextSchema())) {
        SchemaObject o{st, QString(), QString(), QString()};
        QRegularExpressionMatch m = create.match(st);
        if (m.hasMatch()) {
            o.existsQuery = ExistsQuery(m.captured(1).toUpper().simplified());
            o.name = m.captured(2).toUpper();
            static const QRegularExpression as(QStringLiteral("\\nAS\\s*\\n"));
            QRegularExpressionMatch body = as.match(st);
            if (m.captured(1).endsWith(QLatin1String("PROCEDURE"), Qt::CaseInsensitive) && body.hasMatch())
                o.body = st.mid(body.capturedEnd());
        }
        objects.push_back(o);
    }
    return objects;
}

// Writes the loose form of the page that where (with its parameters) picks.
QString KeepLoose(const QString &where)
{
    return QStringLiteral("MERGE INTO PAGELOOSE L USING (SELECT PAGEID, READAT FROM PAGETEXT WHERE %1) T "
                          "ON L.PAGEID = T.PAGEID WHEN MATCHED THEN UPDATE SET READAT = T.READAT, LOOSE = ? "
                          "WHEN NOT MATCHED THEN INSERT (PAGEID, READAT, LOOSE) VALUES (T.PAGEID, T.READAT, ?)")
        .arg(where);
}

bool Exists(TIBDatabase &db, const SchemaObject &o) { return !SelectRows(db, o.existsQuery, {o.name}).empty(); }

// Whether the object is there and, for a procedure, does what this program's
// does (a procedure of an earlier program is replaced by the upgrade).
bool Current(TIBDatabase &db, const SchemaObject &o)
{
    std::vector<fb::Values> rows = SelectRows(db, o.existsQuery, {o.name});
    return !rows.empty() && (o.body.isEmpty() || rows[0][0].toString().simplified() == o.body.simplified());
}

} // namespace

QString WordsToLines(const std::vector<TOcrWord> &words)
{
    QString out;
    for (const TOcrWord &w : words) {
        QString text = w.Text;
        text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.remove(QLatin1Char('\r'));
        out += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                   .arg(w.Box.left())
                   .arg(w.Box.top())
                   .arg(w.Box.width())
                   .arg(w.Box.height())
                   .arg(double(w.Confidence), 0, 'f', 2)
                   .arg(text);
    }
    return out;
}

std::vector<TOcrWord> WordsFromLines(const QString &lines)
{
    std::vector<TOcrWord> words;
    for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 6)
            continue;
        bool ok[5];
        TOcrWord w;
        w.Box = QRect(f[0].toInt(&ok[0]), f[1].toInt(&ok[1]), f[2].toInt(&ok[2]), f[3].toInt(&ok[3]));
        w.Confidence = f[4].toFloat(&ok[4]);
        w.Text = f[5];
        if (ok[0] && ok[1] && ok[2] && ok[3] && ok[4])
            words.push_back(std::move(w));
    }
    return words;
}

namespace {

std::vector<TPageText> PageTextRows(TIBDatabase &db, const QString &where, const std::vector<QVariant> &params)
{
    std::vector<TPageText> pages;
    for (const fb::Values &r : SelectRows(db,
                                          QStringLiteral("SELECT DOCNO, PAGENO, CONTENT, WORDS, ENGINE, LANGS, STALE, "
                                                         "IMAGESUM FROM PAGETEXT WHERE ")
                                              + where + QStringLiteral(" ORDER BY PAGENO"),
                                          params)) {
        TPageText page;
        page.DocNo = r[0].toInt();
        page.PageNo = r[1].toInt();
        page.Text = BlobText(db, r[2]);
        page.Words = WordsFromLines(BlobText(db, r[3]));
        page.Engine = r[4].toString();
        page.Languages = r[5].toString();
        page.Stale = r[6].toInt() != 0;
        page.ImageSum = r[7].toString();
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace

std::optional<TPageText> ReadPageText(TIBDatabase &db, int docNo, int pageNo)
{
    if (!HasTable(db, "PAGETEXT"))
        return std::nullopt;
    std::vector<TPageText> pages = PageTextRows(db, QStringLiteral("DOCNO = ? AND PAGENO = ?"), {docNo, pageNo});
    if (pages.empty())
        return std::nullopt;
    return std::move(pages.front());
}

std::vector<TPageText> ReadFolderPageText(TIBDatabase &db, int docNo)
{
    if (!HasTable(db, "PAGETEXT"))
        return {};
    return PageTextRows(db, QStringLiteral("DOCNO = ?"), {docNo});
}

bool HasPageTextTables(TIBDatabase &db)
{
    for (const SchemaObject &o : PageTextObjects())
        if (!o.existsQuery.isEmpty() && !Current(db, o))
            return false;
    return true;
}

void UpgradePageTextTables(TIBDatabase &db)
{
    for (const SchemaObject &o : PageTextObjects()) {
        if (!o.existsQuery.isEmpty() && Current(db, o))
            continue;
        const bool replacing = !o.body.isEmpty() && Exists(db, o);
        try {
            StoreConnection(db).Execute(o.statement, {});
            StoreConnection(db).ForgetStatements();
        } catch (const EDatabaseError &) {
            // A procedure the engine will not replace keeps doing what it did.
            if (!Optional(o.name) && !replacing)
                throw;
        }
    }
    KeepLooseForms(db);
    try {
        RewriteEarlierKeys(db);
    } catch (const EDatabaseError &) {
        // A server user without the right to use its generator, or another
        // desk rewriting at the same moment: the keys of the first rules stay
        // until a later upgrade; search works as before for those pages.
    }
}

int RewriteEarlierKeys(TIBDatabase &db)
{
    constexpr int kKeyRules = 1; // see GEN_PAGETERM_RULES in schema/pagetext.sql
    if (SelectRows(db, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_PAGETERM_RULES'"))
            .empty())
        return 0;
    if (SelectRows(db, QStringLiteral("SELECT GEN_ID(GEN_PAGETERM_RULES, 0) FROM RDB$DATABASE"))[0][0].toInt() >=
        kKeyRules)
        return 0;
    // A key of the first rules that differs from today's holds sara i, ue or
    // uee (UTF-8 E0 B8 B4, B6, B7), which today's keys never hold.
    std::vector<fb::Values> pages = SelectRows(
        db, QStringLiteral("SELECT DISTINCT PAGEID FROM PAGETERM WHERE POSITION(x'E0B8B4' IN TERM) > 0 OR "
                           "POSITION(x'E0B8B6' IN TERM) > 0 OR POSITION(x'E0B8B7' IN TERM) > 0"));
    for (const fb::Values &page : pages) {
        const int id = page[0].toInt();
        std::vector<fb::Values> text = SelectRows(db, QStringLiteral("SELECT CONTENT FROM PAGETEXT WHERE PAGEID = ?"), {id});
        if (text.empty())
            continue; // deleted meanwhile
        std::vector<fb::Connection::Statement> calls{{QStringLiteral("DELETE FROM PAGETERM WHERE PAGEID = ?"), {id}, {}}};
        for (const QString &term : IndexTerms(BlobText(db, text[0][0]))) {
            QByteArray key = term.toUtf8();
            if (key.size() <= kKeyBytes)
                calls.push_back({QStringLiteral("INSERT INTO PAGETERM (TERM, PAGEID) VALUES (?, ?)"), {key, id}, {}});
        }
        StoreConnection(db).ExecuteEach(calls);
    }
    StoreConnection(db).ExecuteEach(
        {{QStringLiteral("SELECT GEN_ID(GEN_PAGETERM_RULES, %1 - GEN_ID(GEN_PAGETERM_RULES, 0)) FROM RDB$DATABASE")
              .arg(kKeyRules),
          {},
          {}}});
    return int(pages.size());
}

int KeepLooseForms(TIBDatabase &db)
{
    if (!HasTable(db, "PAGELOOSE"))
        return 0;
    constexpr int kBatch = 500;
    int kept = 0;
    for (int lastId = 0;;) {
        std::vector<fb::Values> rows =
            SelectRows(db,
                       QStringLiteral("SELECT FIRST %1 T.PAGEID, T.READAT, T.CONTENT FROM PAGETEXT T "
                                      "WHERE T.PAGEID > ? AND NOT EXISTS (SELECT 1 FROM PAGELOOSE L "
                                      "WHERE L.PAGEID = T.PAGEID AND L.READAT = T.READAT) ORDER BY T.PAGEID")
                           .arg(kBatch),
                       {lastId});
        if (rows.empty())
            return kept;
        std::vector<fb::Connection::Statement> calls;
        for (const fb::Values &r : rows) {
            lastId = r[0].toInt();
            QByteArray bytes = LooseBytes(NormaliseForSearch(BlobText(db, r[2]), TMatchMode::Loose).Text);
            if (bytes.size() <= kLooseBytes)
                // Nothing when the page was read again meanwhile: that reading keeps its own.
                calls.push_back({KeepLoose(QStringLiteral("PAGEID = ? AND READAT = ?")), {lastId, r[1], bytes, bytes}, {}});
        }
        StoreConnection(db).ExecuteEach(calls);
        kept += int(calls.size());
    }
}

bool StorePageText(TIBDatabase &db, int docNo, int pageNo, const QString &desk, const QString &imageSum,
                   const TOcrResult &result)
{
    return StorePageTexts(db, desk, {{docNo, pageNo, imageSum, result}}).front();
}

std::vector<bool> StorePageTexts(TIBDatabase &db, const QString &desk, const std::vector<TReadPage> &pages)
{
    // An archive upgraded by a user who could not add PAGELOOSE still stores
    // its pages; its search compares the text itself.
    const bool loose = HasTable(db, "PAGELOOSE");
    std::vector<fb::Connection::Statement> calls;
    calls.reserve(pages.size() * 2);
    for (const TReadPage &p : pages) {
        calls.push_back({QStringLiteral("EXECUTE PROCEDURE PAGETEXT_STORE(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {p.DocNo, p.PageNo, desk, p.ImageSum, p.Result.Engine, p.Result.Languages,
                          p.Result.Text.toUtf8(), WordsToLines(p.Result.Words).toUtf8(),
                          TermRecords(IndexTerms(p.Result.Text))},
                         {false, false, false, false, false, false, true, true, true}});
        QByteArray kept = LooseBytes(NormaliseForSearch(p.Result.Text, TMatchMode::Loose).Text);
        if (loose && kept.size() <= kLooseBytes)
            // Nothing when the page was deleted meanwhile (the store left it alone).
            calls.push_back({KeepLoose(QStringLiteral("DOCNO = ? AND PAGENO = ?")), {p.DocNo, p.PageNo, kept, kept}, {}});
    }
    std::vector<fb::Values> out = StoreConnection(db).ExecuteEach(calls);
    std::vector<bool> stored;
    stored.reserve(pages.size());
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].sql.startsWith(QLatin1String("EXECUTE")))
            stored.push_back(!out[i].empty() && out[i][0].toInt() == 1);
    MergeNewKeys(db, kMergeNewKeysAt);
    return stored;
}

int MergeNewKeys(TIBDatabase &db, int atLeast)
{
    if (SelectRows(db, QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'PAGETERM_MERGE'"))
            .empty())
        return 0;
    try {
        std::vector<fb::Values> out =
            StoreConnection(db).ExecuteEach({{QStringLiteral("EXECUTE PROCEDURE PAGETERM_MERGE(?)"), {atLeast}, {}}});
        return out.front().empty() ? 0 : out.front()[0].toInt();
    } catch (const EDatabaseError &e) {
        // Most likely another desk moving the same pages, or storing one of
        // them again, at the same moment: nothing is lost, the keys stay
        // where the search finds them until the next time.
        qWarning("Borvane: the keys of the latest pages are not moved into the index now: %s", e.what());
        return 0;
    }
}

std::vector<QByteArrayView> KeysOfTermRecords(const QByteArray &records)
{
    std::vector<QByteArrayView> keys;
    keys.reserve(size_t(records.size() / kRecord));
    for (qsizetype at = 0; at + kRecord <= records.size(); at += kRecord)
        keys.emplace_back(records.constData() + at + 1, std::min<qsizetype>(uchar(records[at]), kKeyBytes));
    return keys;
}

QString PageImageSum(const QByteArray &imageBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(imageBytes, QCryptographicHash::Sha1).toHex());
}
