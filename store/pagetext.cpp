#include "store/pagetext.h"

#include "ocr/terms.h"
#include "platform/db/create.h"
#include "schema/tambraschema.h"
#include "store/sqlrows.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

QString BlobText(TIBDatabase &db, const QVariant &blobId)
{
    return blobId.isNull() ? QString() : QString::fromUtf8(StoreConnection(db).ReadBlob(blobId.toByteArray()));
}

// One record per key: its UTF-8 length, then 24 bytes (see PAGETEXT_STORE).
QByteArray TermRecords(const QStringList &terms)
{
    constexpr int kRecord = 25;
    QByteArray out;
    out.reserve(terms.size() * kRecord);
    for (const QString &t : terms) {
        QByteArray utf8 = t.toUtf8();
        if (utf8.size() > kRecord - 1)
            continue; // six characters never take more than 24 bytes
        out.append(char(utf8.size()));
        out.append(utf8);
        out.append(QByteArray(kRecord - 1 - utf8.size(), '\0'));
    }
    return out;
}

// Which system table lists an object a "CREATE <kind> <name>" makes.
QString ExistsQuery(const QString &kind)
{
    if (kind == QLatin1String("TABLE"))
        return QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?");
    if (kind == QLatin1String("GENERATOR"))
        return QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?");
    if (kind.endsWith(QLatin1String("INDEX")))
        return QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?");
    if (kind.endsWith(QLatin1String("TRIGGER")))
        return QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?");
    if (kind.endsWith(QLatin1String("PROCEDURE")))
        return QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?");
    return QString();
}

struct SchemaObject {
    QString statement;
    QString existsQuery; // empty: not an object we can look up
    QString name;
};

std::vector<SchemaObject> PageTextObjects()
{
    static const QRegularExpression create(
        QStringLiteral("^(?:\\s|/\\*.*?\\*/)*CREATE\\s+(TABLE|GENERATOR|UNIQUE\\s+INDEX|INDEX|OR\\s+ALTER\\s+TRIGGER|"
                       "OR\\s+ALTER\\s+PROCEDURE)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    std::vector<SchemaObject> objects;
    for (const QString &st : SplitScript(PageTextSchema())) {
        SchemaObject o{st, QString(), QString()};
        QRegularExpressionMatch m = create.match(st);
        if (m.hasMatch()) {
            o.existsQuery = ExistsQuery(m.captured(1).toUpper().simplified());
            o.name = m.captured(2).toUpper();
        }
        objects.push_back(o);
    }
    return objects;
}

bool Exists(TIBDatabase &db, const SchemaObject &o) { return !SelectRows(db, o.existsQuery, {o.name}).empty(); }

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

bool HasPageTextTable(TIBDatabase &db)
{
    return !SelectRows(db, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PAGETEXT'")).empty();
}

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
    if (!HasPageTextTable(db))
        return std::nullopt;
    std::vector<TPageText> pages = PageTextRows(db, QStringLiteral("DOCNO = ? AND PAGENO = ?"), {docNo, pageNo});
    if (pages.empty())
        return std::nullopt;
    return std::move(pages.front());
}

std::vector<TPageText> ReadFolderPageText(TIBDatabase &db, int docNo)
{
    if (!HasPageTextTable(db))
        return {};
    return PageTextRows(db, QStringLiteral("DOCNO = ?"), {docNo});
}

bool HasPageTextTables(TIBDatabase &db)
{
    for (const SchemaObject &o : PageTextObjects())
        if (!o.existsQuery.isEmpty() && !Exists(db, o))
            return false;
    return true;
}

void UpgradePageTextTables(TIBDatabase &db)
{
    for (const SchemaObject &o : PageTextObjects())
        if (o.existsQuery.isEmpty() || !Exists(db, o))
            StoreConnection(db).Execute(o.statement, {});
}

bool StorePageText(TIBDatabase &db, int docNo, int pageNo, const QString &desk, const QString &imageSum,
                   const TOcrResult &result)
{
    fb::Values out = StoreConnection(db).Execute(
        QStringLiteral("EXECUTE PROCEDURE PAGETEXT_STORE(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {docNo, pageNo, desk, imageSum, result.Engine, result.Languages, result.Text.toUtf8(),
         WordsToLines(result.Words).toUtf8(), TermRecords(IndexTerms(result.Text))},
        {false, false, false, false, false, false, true, true, true});
    return !out.empty() && out[0].toInt() == 1;
}

QString PageImageSum(const QByteArray &imageBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(imageBytes, QCryptographicHash::Sha1).toHex());
}
