#include "store/archivevalidation.h"

#include <QRegularExpression>

#include "platform/db/database.h"
#include "store/archivecheck.h"

TValidationResult ValidationFromReport(const QStringList &lines)
{
    // "-	Number of database page warnings	: 3921"
    static const QRegularExpression count(QStringLiteral("Number of ([^:]*?)\\s*:\\s*(\\d+)"));
    TValidationResult r;
    r.Report = lines;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = count.match(line);
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1).simplified();
        const qint64 n = m.captured(2).toLongLong();
        if (kind.contains(QLatin1String("warning"), Qt::CaseInsensitive)) {
            if (kind.contains(QLatin1String("page"), Qt::CaseInsensitive))
                r.PageWarnings += n;
        } else if (n > 0) {
            r.Errors << QStringLiteral("%1: %2").arg(kind).arg(n);
        }
    }
    return r;
}

TValidationResult ValidateArchive(const TIBDatabase &db, const QStringList &loginParams, const TServiceReport &report)
{
    TIBValidationService service;
    service.DatabaseName = db.Path;
    // A check changes nothing: a damaged archive stays as it was found for
    // whoever looks into it, and orphan pages stay counted until a backup
    // and restore rebuilds the archive.
    service.Options = ValidateDatabase | ValidateFull | ValidateReadOnly;
    PrepareService(service, db.Server, loginParams);
    QStringList lines;
    QString stopped;
    try {
        WithAttached(service, [&] {
            service.ServiceStart();
            ReadServiceReport(
                service,
                [&](const QString &line) {
                    lines << line;
                    if (report.Line)
                        report.Line(line);
                },
                QString());
        });
    } catch (const EDatabaseError &e) {
        const QStringList message = QString::fromUtf8(e.what()).split(QLatin1Char('\n'));
        // The engine hands its summary back as the service's status when it
        // counted anything (whole: the service gathers it to the end);
        // damage it cannot walk past ends the validation with its own error
        // instead. Either is the finding, not a failure to check.
        if (ValidationFromReport(message).Report.filter(QStringLiteral("Number of ")).isEmpty())
            stopped = QString::fromUtf8(e.what());
        else
            lines += message;
    }
    TValidationResult r = ValidationFromReport(lines);
    if (!stopped.isEmpty())
        r.Errors << QStringLiteral("the validation stopped at damage: ") + stopped.simplified();
    TIBDatabase probe;
    PointLike(probe, db, db.Path);
    try {
        TIBQuery q(&probe);
        q.SelectSQL = QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE");
        q.Open();
        r.PageSize = q.Fields()[0]->AsInteger();
        q.Close();
    } catch (const EDatabaseError &) {
        // A database too damaged to open says so in its errors already.
    }
    probe.Disconnect();
    return r;
}
