#pragma once
// Which archive a run of Borvane opens: an embedded TAMBRA.GDB on this desk
// (the one-PC office, nothing to set), or a database on a Firebird server that
// several desks share.
//
// The folder of the embedded archive (ArchiveFolder below) is, first match:
//   1. the settings file's [Archive] Folder, when it names one;
//   2. the program's own folder, when TAMBRA.GDB lies there (the build tree, a
//      portable copy), as Borvane always did;
//   3. the user's data folder, $XDG_DATA_HOME/Borvane/ (~/.local/share/Borvane/),
//      where the program makes a new archive on its first start.
// So a program installed in /usr/bin never writes beside itself. The backup
// TAMBRA.GBK and the temporary files go into the same folder; with a server
// archive the folder holds the temporary files only.
//
// The server comes from `--server HOST[/PORT]:DATABASE` on the command line,
// else from the per-user settings file (QSettings: ~/.config/Borvane/Borvane.conf
// on Linux), group [Archive]:
//
//   [Archive]
//   Host=filer.office.lan
//   Port=3050
//   Database=borvane          ; an alias in the server's databases.conf, or a path there
//   UserName=somchai
//   Folder=/srv/office/borvane ; the local archive's folder (absolute)
//
// The password is never stored: it comes from ISC_PASSWORD (and the user name
// from ISC_USER when the file names none), as every Firebird tool takes them,
// or is asked once per run.
#include <QString>
#include <QStringList>

class QSettings;
class TIBDatabase;

struct TArchiveChoice {
    QString Host;     // empty: the embedded database beside the program
    int Port = 0;     // 0: the server's standard port
    QString Database; // path or alias on the server
    QString UserName;
    QString Password;

    bool IsLocal() const { return Host.isEmpty(); }
    // "host" or "host/port": the server part of a Firebird connection string.
    QString ServerName() const;
    // "host[/port]:database", as written on the command line; empty when local.
    QString DisplayName() const;
};

// Parses "HOST[/PORT]:DATABASE". Raises EDatabaseError naming what is wrong.
TArchiveChoice ParseArchive(const QString &text);

// The [Archive] group of a settings file; a local choice when it names no host.
// Raises EDatabaseError when a host is named without a database or the port
// is not a port number.
TArchiveChoice ReadArchiveSettings(QSettings &settings);
void WriteArchiveSettings(QSettings &settings, const TArchiveChoice &archive); // never the password

// Takes "--server VALUE" or "--server=VALUE" out of args (the rest stays for
// the caller) and returns VALUE; empty when the option is absent. Raises
// EDatabaseError when the option has no value.
QString TakeServerOption(QStringList &args);
// The same on a program's own argc/argv, before the application object is
// made from them (so an image file given with it stays the first argument).
QString TakeServerOption(int &argc, char **argv);

// The archive of this run: the --server value when given, else the settings
// file; the user name and password of a server archive filled from
// ISC_USER / ISC_PASSWORD where they are set.
TArchiveChoice ChooseArchive(const QString &serverOption, QSettings &settings);

// True when a server archive still needs its password asked.
inline bool NeedsPassword(const TArchiveChoice &a) { return !a.IsLocal() && a.Password.isEmpty(); }

// Points a connection at a server archive (server, path, log-in). A local
// choice leaves the connection as it is.
void ApplyArchive(const TArchiveChoice &archive, TIBDatabase &db);

// The service log-in lines for a server archive ("user_name=", "password=").
QStringList ArchiveServiceParams(const TArchiveChoice &archive);

// $XDG_DATA_HOME/Borvane/ (~/.local/share/Borvane/ when unset), with its
// trailing separator. Nothing is made.
QString UserDataFolder();

// The folder of this desk's archive files, with its trailing separator, by
// the rule above; programFolder and dataFolder as ProgramFolder() and
// UserDataFolder() give them. Raises EDatabaseError when the settings name a
// folder that is not an absolute path.
QString ArchiveFolder(const QString &programFolder, const QString &dataFolder, QSettings &settings);

// The archive as the About window names it: the server's "host[/port]:database",
// else the local file's path.
QString OpenArchiveName(const TArchiveChoice &archive, const QString &localPath);
