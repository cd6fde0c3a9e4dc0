/*
 * Turns the --server value or the settings file's [Archive] group into one TArchiveChoice, fills
 * in its log-in, and hands it to a TIBDatabase or a service log-in. ParseArchive and
 * ReadArchiveSettings share ParsePort and CheckHost, so both sources reject the same mistakes.
 * TakeServerOption must run before the arguments are used elsewhere, and ChooseArchive before
 * ApplyArchive.
 */
#include "platform/db/archive.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/db/database.h"

namespace {

constexpr int kMaxPort = 65535;

// Accepts only 1 to 65535, so "0" is refused; a Port of 0 (the standard port) comes only from
// giving no port.
int ParsePort(const QString &text, const QString &whole)
{
    bool ok = false;
    int port = text.toInt(&ok);
    if (!ok || port < 1 || port > kMaxPort)
        throw EDatabaseError("Invalid port \"" + text.toStdString() + "\" in \"" + whole.toStdString() + "\"");
    return port;
}

// Only an empty name, a space or a backslash is refused; any other name goes on to the connection
// unchecked.
void CheckHost(const QString &host, const QString &whole)
{
    if (host.isEmpty() || host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('\\')))
        throw EDatabaseError("Invalid server name in \"" + whole.toStdString() + "\": expected HOST[/PORT]:DATABASE");
}

} // namespace

QString TArchiveChoice::ServerName() const
{
    if (IsLocal())
        return {};
    // Host "filer" with Port 3050 gives "filer/3050"; with Port 0 just "filer".
    return Port > 0 ? Host + QLatin1Char('/') + QString::number(Port) : Host;
}

QString TArchiveChoice::DisplayName() const
{
    return IsLocal() ? QString() : ServerName() + QLatin1Char(':') + Database;
}

TArchiveChoice ParseArchive(const QString &text)
{
    const QString whole = text.trimmed();
    // The first colon ends the server part: a path on the server may hold more.
    const int colon = whole.indexOf(QLatin1Char(':'));
    if (colon < 0)
        throw EDatabaseError("Invalid archive \"" + whole.toStdString() + "\": expected HOST[/PORT]:DATABASE");
    TArchiveChoice a;
    // Example: "filer/3050:borvane" splits at index 10 into server "filer/3050" and Database
    // "borvane", then at the slash into Port 3050 and Host "filer".
    QString server = whole.left(colon);
    a.Database = whole.mid(colon + 1);
    const int slash = server.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        // The port is checked before the host, so a value wrong in both reports the port.
        a.Port = ParsePort(server.mid(slash + 1), whole);
        server = server.left(slash);
    }
    CheckHost(server, whole);
    a.Host = server;
    if (a.Database.isEmpty())
        throw EDatabaseError("No database in \"" + whole.toStdString() + "\": expected HOST[/PORT]:DATABASE");
    return a;
}

TArchiveChoice ReadArchiveSettings(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("Archive"));
    TArchiveChoice a;
    a.Host = settings.value(QStringLiteral("Host")).toString().trimmed();
    const QString port = settings.value(QStringLiteral("Port")).toString().trimmed();
    a.Database = settings.value(QStringLiteral("Database")).toString().trimmed();
    a.UserName = settings.value(QStringLiteral("UserName")).toString().trimmed();
    // The group is closed before any check can throw, so settings is back at its top level on
    // every path.
    settings.endGroup();
    // With no host, the other keys are ignored, even a database or port, and the choice is local.
    if (a.Host.isEmpty())
        return {};
    const QString whole = QStringLiteral("%1 in %2").arg(a.Host, settings.fileName());
    CheckHost(a.Host, whole);
    if (!port.isEmpty())
        a.Port = ParsePort(port, whole);
    if (a.Database.isEmpty())
        throw EDatabaseError("No Database for server " + a.Host.toStdString() + " in "
                             + settings.fileName().toStdString());
    return a;
}

void WriteArchiveSettings(QSettings &settings, const TArchiveChoice &archive)
{
    settings.beginGroup(QStringLiteral("Archive"));
    settings.setValue(QStringLiteral("Host"), archive.Host);
    // Port 0 removes the key, so reading back gives 0 again instead of a stored "0" that ParsePort
    // would reject.
    if (archive.Port > 0)
        settings.setValue(QStringLiteral("Port"), archive.Port);
    else
        settings.remove(QStringLiteral("Port"));
    settings.setValue(QStringLiteral("Database"), archive.Database);
    settings.setValue(QStringLiteral("UserName"), archive.UserName);
    settings.endGroup();
}

QString TakeServerOption(QStringList &args)
{
    QString value;
    // i advances only when nothing was removed; every --server occurrence is taken out, and the
    // last value wins.
    for (int i = 0; i < args.size();) {
        const QString &a = args[i];
        if (a == QLatin1String("--server")) {
            // A next argument starting with "--" counts as a missing value.
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                throw EDatabaseError("--server needs HOST[/PORT]:DATABASE");
            value = args[i + 1];
            args.remove(i, 2);
        } else if (a.startsWith(QLatin1String("--server="))) {
            value = a.mid(9);
            if (value.isEmpty())
                throw EDatabaseError("--server needs HOST[/PORT]:DATABASE");
            args.remove(i);
        } else {
            ++i;
        }
    }
    return value;
}

QString TakeServerOption(int &argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString value = TakeServerOption(args);
    // Options were only taken out: what is left is a subsequence of argv.
    int kept = 0;
    for (int i = 0; i < argc; ++i)
        if (kept < args.size() && QString::fromLocal8Bit(argv[i]) == args[kept])
            argv[kept++] = argv[i];
    argc = kept;
    // kept never exceeds the old argc, so this slot lies within the caller's array, ending it with
    // a null as before.
    argv[argc] = nullptr;
    return value;
}

TArchiveChoice ChooseArchive(const QString &serverOption, QSettings &settings)
{
    TArchiveChoice a = serverOption.isEmpty() ? ReadArchiveSettings(settings) : ParseArchive(serverOption);
    if (a.IsLocal())
        return a;
    if (!serverOption.isEmpty()) {
        // The command line names the server only; the user stays the file's.
        a.UserName = settings.value(QStringLiteral("Archive/UserName")).toString().trimmed();
    }
    if (a.UserName.isEmpty())
        a.UserName = qEnvironmentVariable("ISC_USER");
    // The password comes only from ISC_PASSWORD; when it is unset, the password stays empty, which
    // NeedsPassword reports.
    a.Password = qEnvironmentVariable("ISC_PASSWORD");
    return a;
}

void ApplyArchive(const TArchiveChoice &archive, TIBDatabase &db)
{
    if (archive.IsLocal())
        return;
    db.Server = archive.ServerName();
    db.Path = archive.Database;
    db.UserName = archive.UserName;
    db.Password = archive.Password;
}

QStringList ArchiveServiceParams(const TArchiveChoice &archive)
{
    return {QStringLiteral("user_name=") + archive.UserName, QStringLiteral("password=") + archive.Password};
}

namespace {

QString WithSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString UserDataFolder()
{
    // XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/Borvane"));
}

QString ArchiveFolder(const QString &programFolder, const QString &dataFolder, QSettings &settings)
{
    const QString named = settings.value(QStringLiteral("Archive/Folder")).toString().trimmed();
    if (!named.isEmpty()) {
        // A relative folder would depend on where the program was started from.
        if (QDir::isRelativePath(named))
            throw EDatabaseError("Folder \"" + named.toStdString() + "\" in " + settings.fileName().toStdString()
                                 + " is not an absolute path");
        // cleanPath drops doubled and trailing slashes: "/srv//borvane/" becomes "/srv/borvane",
        // and one separator is added back.
        return WithSeparator(QDir::cleanPath(named));
    }
    if (QFileInfo::exists(WithSeparator(programFolder) + QStringLiteral("TAMBRA.GDB")))
        return WithSeparator(programFolder);
    return WithSeparator(dataFolder);
}

QString OpenArchiveName(const TArchiveChoice &archive, const QString &localPath)
{
    // A local path is shown with the platform's separators; a server archive is shown by its
    // DisplayName.
    return archive.IsLocal() ? QDir::toNativeSeparators(localPath) : archive.DisplayName();
}
