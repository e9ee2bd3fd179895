#pragma once

#include "support/test_sandbox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

namespace vexlo::test {

// `size` random bytes in a file of the sandbox, made at test time (large
// sources are never kept in the repository); the same seed, the same bytes.
inline QString randomFile(const QString &name, qint64 size, quint32 seed)
{
    const QString path = Sandbox::current().makeFolder(QStringLiteral("source-") + name) + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(seed);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block.constData(), qMin<qint64>(block.size(), size - written));
    }
    return path;
}

inline QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// The start of a "bytes=N-" range, or -1.
inline qint64 rangeStart(const QByteArray &range)
{
    if (!range.startsWith("bytes=") || !range.endsWith('-'))
        return -1;
    return range.mid(6).chopped(1).toLongLong();
}

} // namespace vexlo::test
