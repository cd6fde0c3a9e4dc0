/*
 * Runs a private Firebird server for tests out of a temporary folder. The constructor checks the
 * packaged files and builds the folder: subfolders, links into the packaged install and a private
 * copy of the security database. It writes databases.conf, then firebird.conf, so that embedded
 * isql-fb sets a random SYSDBA password in the copy, and then calls Start with up to five
 * kernel-chosen ports. Start rewrites firebird.conf for its port, launches the server and polls
 * until it accepts connections. SetAlias rewrites databases.conf and advances its time stamp, and
 * the destructor stops the server, killing it if it lingers.
 */
#include "tests/server/firebirdserver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <stdexcept>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Installed paths of the packaged server that this class reuses; Available checks them before
// anything is built.
const QString kServer = QStringLiteral("/usr/sbin/firebird");
const QString kPackaged = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kSecurityDb = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

// A port nobody listens on just now: the kernel's pick for port 0.
int FreePort()
{
    // Binding to port 0 on loopback lets the kernel choose a port. The socket is closed at once,
    // so the port is only likely to stay free. The function returns 0 if socket, bind or
    // getsockname fails, and the constructor counts that as a failed attempt.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// True when something on loopback accepts a TCP connection at port; Start takes this as the sign
// that the server is listening.
bool Accepts(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Environment for both isql-fb and the server. FIREBIRD points at the private folder so its confs
// and security copy are used, lock and temp files stay inside it, and ISC_USER and ISC_PASSWORD
// are removed so the caller's values are not picked up.
QProcessEnvironment ServerEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

} // namespace

// Reports the first missing file through why, which must be non-null whenever a file is missing.
bool PrivateFirebirdServer::Available(QString *why)
{
    for (const QString &f :
         {kServer, kSecurityDb, kPackaged + QStringLiteral("/plugins"), QStringLiteral("/usr/bin/isql-fb")}) {
        if (!QFileInfo::exists(f)) {
            *why = f + QStringLiteral(" is missing (scripts/install-deps.sh installs firebird3.0-server)");
            return false;
        }
    }
    return true;
}

void PrivateFirebirdServer::WriteConf(const QString &name, const QString &text) const
{
    // QSaveFile writes to a temporary file and renames it on commit, so the server never reads a
    // half-written conf. A failure in open, write or commit throws with the file's name.
    QSaveFile f(dir_.path() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw std::runtime_error("cannot write " + name.toStdString());
}

PrivateFirebirdServer::PrivateFirebirdServer()
{
    QString why;
    if (!Available(&why))
        throw std::runtime_error(why.toStdString());
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString root = dir_.path();
    for (const char *sub : {"lock", "tmp", "data"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // With these links the server runs from root as if it were installed there; any failed link
    // throws.
    for (const char *link : {"plugins", "intl", "lib", "firebird.msg"}) {
        const QString name = QString::fromLatin1(link);
        if (!QFile::link(kPackaged + QLatin1Char('/') + name, root + QLatin1Char('/') + name))
            throw std::runtime_error("cannot link " + name.toStdString());
    }
    const QString security = root + QStringLiteral("/security3.fdb");
    // The server and isql use only this copy, so setting the password below leaves the packaged
    // file untouched. Access is narrowed to the owner.
    if (!QFile::copy(kSecurityDb, security))
        throw std::runtime_error("cannot copy security3.fdb");
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    // databasesConf_ holds the whole file text, so SetAlias can rewrite it without reading it
    // back. confTime_ starts the clock that SetAlias advances.
    databasesConf_ = QStringLiteral("security.db = %1\n").arg(security);
    WriteConf(QStringLiteral("databases.conf"), databasesConf_);
    confTime_ = QDateTime::currentDateTime();

    // The configuration names the copy as the security database before isql
    // runs: without it the embedded engine would change the password in the
    // machine's own security3.fdb.
    WriteServerConf(0);
    // A fresh password for every run; set in the copy with the embedded engine.
    password_ = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate() % 1000000000u);
    // isql-fb opens the copy by path before any server runs, so the embedded engine does the work.
    // CREATE OR ALTER sets SYSDBA's Srp password to password_, e.g. "t48213907", and COMMIT keeps
    // it.
    QProcess isql;
    isql.setProcessEnvironment(ServerEnvironment(root));
    isql.start(QStringLiteral("/usr/bin/isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security});
    isql.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n")
                   .arg(password_)
                   .toUtf8());
    isql.closeWriteChannel();
    // isql gets a minute; a timeout or a non-zero exit throws with isql's error output.
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb could not set the SYSDBA password: "
                                 + isql.readAllStandardError().toStdString());

    // The port is free when picked but another program may take it before the
    // server does: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt picks a new port. A result of 0 is skipped without starting anything, and
        // after five failures the constructor throws.
        int port = FreePort();
        if (port > 0 && Start(port)) {
            port_ = port;
            return;
        }
    }
    throw std::runtime_error("the private Firebird server did not start");
}

void PrivateFirebirdServer::WriteServerConf(int port) const
{
    // Port 0 writes 3050. Start rewrites the file with the picked port before it launches the
    // server. SecurityDatabase names the private copy.
    WriteConf(QStringLiteral("firebird.conf"), QStringLiteral("RemoteServicePort = %1\n"
                                                              "RemoteBindAddress = 127.0.0.1\n"
                                                              "ServerMode = Super\n"
                                                              "SecurityDatabase = %2/security3.fdb\n")
                                                   .arg(port > 0 ? port : 3050)
                                                   .arg(dir_.path()));
}

bool PrivateFirebirdServer::Start(int port)
{
    const QString root = dir_.path();
    WriteServerConf(port);
    // Each attempt gets a new QProcess, which replaces the one from a failed attempt. Its output
    // goes straight to the test's own stdout and stderr.
    server_ = std::make_unique<QProcess>();
    server_->setProcessEnvironment(ServerEnvironment(root));
    server_->setProcessChannelMode(QProcess::ForwardedChannels);
    // Dies with the test program, even when that one crashes.
    server_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The server takes no arguments; FIREBIRD in its environment leads it to the conf files in
    // root.
    server_->start(kServer, {});
    if (!server_->waitForStarted(10000))
        return false;
    // Polls up to 200 times at 50 ms, about ten seconds. It returns false at once if the server
    // exits, e.g. when another program has taken the port.
    for (int i = 0; i < 200; ++i) {
        if (server_->state() != QProcess::Running)
            return false;
        if (Accepts(port))
            return true;
        QThread::msleep(50);
    }
    // A server that runs but never listens is killed, so the next attempt starts clean.
    server_->kill();
    server_->waitForFinished(5000);
    return false;
}

PrivateFirebirdServer::~PrivateFirebirdServer()
{
    // There is nothing to stop if no process was started or the server has already exited.
    // Otherwise the server gets ten seconds after terminate before it is killed.
    if (!server_ || server_->state() == QProcess::NotRunning)
        return;
    server_->terminate();
    if (!server_->waitForFinished(10000)) {
        server_->kill();
        server_->waitForFinished(5000);
    }
}

QString PrivateFirebirdServer::ServerName() const { return QStringLiteral("127.0.0.1/%1").arg(port_); }

void PrivateFirebirdServer::SetAlias(const QString &alias, const QString &path)
{
    // Lines whose name before "=" equals alias are dropped and the new pair is appended, so
    // setting an alias twice leaves one line. Other aliases and security.db stay.
    QStringList kept;
    for (const QString &line : databasesConf_.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.section(QLatin1Char('='), 0, 0).trimmed() != alias)
            kept << line;
    kept << alias + QStringLiteral(" = ") + path;
    databasesConf_ = kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
    WriteConf(QStringLiteral("databases.conf"), databasesConf_);
    // The server notices a changed file by its time, to the second: a change
    // within the second it last read the file would go unseen.
    QFile conf(dir_.path() + QStringLiteral("/databases.conf"));
    // Each write is dated at least one second after the last one. Two calls within the same second
    // date the file t and t+1, so the server sees every rewrite as newer.
    confTime_ = std::max(QDateTime::currentDateTime(), confTime_.addSecs(1));
    // The file is opened only to set its modification time; WriteConf has already written its
    // contents.
    if (!conf.open(QIODevice::ReadWrite) || !conf.setFileTime(confTime_, QFileDevice::FileModificationTime))
        throw std::runtime_error("cannot date databases.conf");
}
