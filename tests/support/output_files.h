#pragma once

#include <QDir>
#include <QStringList>

namespace vexlo::test {

// The files in an output folder and in the private folder of a run in it
// (where yt-dlp works until a file is final), by name.
inline QStringList filesBelow(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &run :
         QDir(folder).entryList({QStringLiteral(".vexlo-run-*")}, QDir::Dirs | QDir::Hidden))
        names << QDir(folder + u'/' + run).entryList(QDir::Files | QDir::Hidden);
    return names;
}

// Everything in a folder, hidden entries included.
inline QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace vexlo::test
