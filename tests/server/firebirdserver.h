#pragma once
// A Firebird 3 server of the test's own: /usr/sbin/firebird run with the
// FIREBIRD variable pointing at a temporary folder that holds its own
// firebird.conf (a free port on 127.0.0.1), databases.conf, a copy of the
// packaged security3.fdb whose SYSDBA password was set with embedded isql-fb,
// and links to the packaged plugins, intl, lib and firebird.msg. Nothing
// installed on the machine is changed. The server is stopped and the folder
// removed when the object goes, and killed with the test program should that
// die first.
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PrivateFirebirdServer {
public:
    // Starts the server; raises std::runtime_error saying what failed.
    PrivateFirebirdServer();
    ~PrivateFirebirdServer();
    PrivateFirebirdServer(const PrivateFirebirdServer &) = delete;
    PrivateFirebirdServer &operator=(const PrivateFirebirdServer &) = delete;

    int Port() const { return port_; }
    // "127.0.0.1/PORT", the server part of a connection string.
    QString ServerName() const;
    QString Password() const { return password_; }
    // A folder for database and backup files; the server reaches it by path.
    QString DataFolder() const { return dir_.path() + QStringLiteral("/data/"); }
    // Adds or changes one alias in databases.conf, replacing the file in one
    // step (the server reads it again on the next attachment).
    void SetAlias(const QString &alias, const QString &path);

    // True when the packaged server and its files are installed here.
    static bool Available(QString *why);

private:
    bool Start(int port);
    void WriteConf(const QString &name, const QString &text) const;
    void WriteServerConf(int port) const;
    QString databasesConf_;
    QDateTime confTime_;
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> server_;
    QString password_;
    int port_ = 0;
};
