#pragma once
// Runs the borvane-img program of this build, as a script would, for the tests
// that check it from outside.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TToolRun {
    int exitCode; // -1 when it did not finish within a minute
    QString out, err;
};

inline TToolRun RunBorvaneImg(const QStringList &args,
                              const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BORVANE_BIN_DIR "/borvane-img"), args);
    if (!p.waitForFinished(60000))
        return {-1, {}, {}};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}
