#pragma once
// Page contents the server tests store and compare across processes.
#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QString>

// size bytes that only the seed decides.
inline QByteArray PageBytes(quint32 seed, int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char &c : b)
        c = static_cast<char>(gen.generate() & 0xff);
    return b;
}

// "SIZE:SHA1" of stored bytes, as the desk program reports a page.
inline QString PageDigest(const QByteArray &bytes)
{
    return QStringLiteral("%1:%2")
        .arg(bytes.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
}
