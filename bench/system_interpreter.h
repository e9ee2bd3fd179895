#pragma once

// yt-dlp starts with "#!/usr/bin/env python3", so the first python3 on PATH
// runs it. A Python version manager's shim there (a shell script that looks
// up which Python to start) adds its own start-up, about 0.2 s, to every
// yt-dlp in a figure. The benchmarks drop such folders from PATH, once,
// before anything starts, so that every side of a comparison, and every
// child, runs yt-dlp on the interpreter Debian's yt-dlp uses, as the tests do
// (their user cannot enter root's version manager).

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace vexlo::bench {

inline void useSystemInterpreter()
{
    const QString system = QFileInfo(QStringLiteral("/usr/bin/python3")).canonicalFilePath();
    if (system.isEmpty())
        return;
    QStringList kept, dropped;
    for (const QString &folder : QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'))) {
        const QFileInfo python(QDir(folder).filePath(QStringLiteral("python3")));
        if (python.exists() && python.canonicalFilePath() != system)
            dropped << folder;
        else
            kept << folder;
    }
    if (dropped.isEmpty())
        return;
    qputenv("PATH", kept.join(QLatin1Char(':')).toLocal8Bit());
    std::printf("(PATH without %s: yt-dlp runs on %s)\n", qPrintable(dropped.join(QStringLiteral(", "))),
                qPrintable(system));
}

} // namespace vexlo::bench
