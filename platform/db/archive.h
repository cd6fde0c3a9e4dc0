#pragma once
// Which archive a run of Borvane opens: the embedded TAMBRA.GDB beside the
// program (the one-PC office, nothing to set), or a database on a Firebird
// server that several desks share.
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
