// One desk of a shared archive, for the server tests: a separate process with
// its own connection and data module, driven one command a line on standard
// input and answering one line each ("ok ..." or "error: MESSAGE").
//
//   add-cabinet NAME | cabinets | open-cabinet NAME
//   add-folder NAME  | folders  | open-folder NAME
//   add-page SEED SIZE | pages  | quit
//
// "cabinets", "folders" and "pages" re-list as the main window does (the
// lists are buffered, so only a re-list shows another desk's rows) and answer
// with the names, or with "SIZE:SHA1" of every page, joined by "|".
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSettings>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/db/archive.h"
#include "store/dmcenter.h"
#include "tests/server/pagebytes.h"
#include "tests/support/filingtables.h"

namespace {

QString Names(TDataSet &ds, TField *field)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << field->AsString();
    return out.join(QLatin1Char('|'));
}

QString Do(TdmCenter &dm, const QString &verb, const QString &arg)
{
    if (verb == QLatin1String("add-cabinet")) {
        dm.GroupFileTable.Insert();
        dm.GroupFileTableDESCRIPT->SetAsString(arg);
        dm.GroupFileTable.Post();
        return {};
    }
    if (verb == QLatin1String("cabinets")) {
        dm.GroupFileTable.Close();
        dm.GroupFileTable.Open();
        return Names(dm.GroupFileTable, dm.GroupFileTableDESCRIPT);
    }
    if (verb == QLatin1String("open-cabinet")) {
        if (!dm.GroupFileTable.Locate(QStringLiteral("descript"), arg))
            throw EDatabaseError("no cabinet " + arg.toStdString());
        return {};
    }
    if (verb == QLatin1String("add-folder")) {
        dm.DocumentTable.Insert();
        dm.DocumentTableDESCRIPT->SetAsString(arg);
        dm.DocumentTable.Post();
        return {};
    }
    if (verb == QLatin1String("folders")) {
        dm.DocumentTable.Refresh();
        return Names(dm.DocumentTable, dm.DocumentTableDESCRIPT);
    }
    if (verb == QLatin1String("open-folder")) {
        if (!dm.DocumentTable.Locate(QStringLiteral("descript"), arg))
            throw EDatabaseError("no folder " + arg.toStdString());
        return {};
    }
    if (verb == QLatin1String("add-page")) {
        dm.ImageFileTable.Insert();
        dm.ImageFileTableIMAGES->SetAsBytes(
            PageBytes(arg.section(QLatin1Char(' '), 0, 0).toUInt(), arg.section(QLatin1Char(' '), 1, 1).toInt()));
        dm.ImageFileTable.Post();
        return {};
    }
    if (verb == QLatin1String("pages")) {
        dm.ImageFileTable.Refresh();
        QStringList out;
        for (dm.ImageFileTable.First(); !dm.ImageFileTable.Eof(); dm.ImageFileTable.Next())
            out << PageDigest(dm.ImageFileTableIMAGES->AsBytes());
        return out.join(QLatin1Char('|'));
    }
    throw EDatabaseError("unknown command " + verb.toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Borvane"),
                       QStringLiteral("Borvane"));
    TdmCenter dm;
    try {
        dm.Archive = ChooseArchive(TakeServerOption(args), settings);
        OpenFilingTables(dm);
    } catch (const std::exception &e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    std::printf("ok ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line).trimmed();
        const QString verb = text.section(QLatin1Char(' '), 0, 0);
        if (verb == QLatin1String("quit"))
            break;
        try {
            const QString answer = Do(dm, verb, text.section(QLatin1Char(' '), 1));
            std::printf("ok%s%s\n", answer.isEmpty() ? "" : " ", answer.toUtf8().constData());
        } catch (const std::exception &e) {
            std::printf("error: %s\n", QString::fromUtf8(e.what()).simplified().toUtf8().constData());
        }
        std::fflush(stdout);
    }
    return 0;
}
