#pragma once

#include "engine/ytdlp_manager.h"
#include "storage/debug_logger.h"

#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <csignal>
#include <optional>
#include <type_traits>
#include <sys/types.h>
#include <unistd.h>

namespace vexlo::test {

// What a download's handlers received.
struct Received
{
    QList<double> values;
    QStringList lines;
    DownloadResult result; // of a download that ended well
};

// Only Error is turned into a return value; an exception of another type still reaches the caller.
// `result` is written only when the task succeeds, so after a failure it keeps its earlier
// content, and it must outlive the awaited task.
template<typename T>
QCoro::Task<std::optional<Error>> captureError(QCoro::Task<T> task, T *result = nullptr)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T value = co_await std::move(task);
            if (result)
                *result = std::move(value);
        }
    } catch (const Error &error) {
        co_return error;
    }
    co_return std::nullopt;
}

// Runs one download to its end; the error it ended with, if any.
inline std::optional<Error> runDownload(YtdlpManager &engine, const DownloadRequest &request,
                                        Received &received)
{
    return QCoro::waitFor(captureError(engine.downloadVideo(
        request, [&received](double v) { received.values << v; },
        [&received](const QString &line) { received.lines << line; }), &received.result));
}

// Waits for pending log writes first, since otherwise the newest lines could be missing from the
// file. A log that cannot be opened reads as empty text.
inline QString debugLogText()
{
    DebugLogger::shared().waitUntilWritten();
    QFile file(DebugLogger::shared().logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The debug log written since `offset` characters.
inline QString debugLogSince(qsizetype offset)
{
    return debugLogText().mid(offset);
}

// A shell script standing in for yt-dlp, padded past the 1024 bytes that a
// usable tool needs.
inline QByteArray fakeTool(const QByteArray &body)
{
    // The padding is one long shell comment, so it never runs. The first line has 10 bytes and the
    // padding 1100, which passes 1024 even with an empty body.
    QByteArray script = "#!/bin/sh\n" + QByteArray(1100, '#') + "\n" + body + "\n";
    return script;
}

struct ProcessInfo
{
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = '?';
    QString name;
};

// Every process visible in /proc.
inline QList<ProcessInfo> allProcesses()
{
    QList<ProcessInfo> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The name in parentheses may itself hold spaces or parentheses, so it runs from the first
        // "(" to the last ")". For "42 (a) b) S 1 42" the name is "a) b" and the fields after it
        // are S, 1 and 42: state, parent and group.
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 3)
            continue;
        ProcessInfo info;
        info.pid = pid;
        info.name = QString::fromUtf8(text.mid(open + 1, close - open - 1));
        info.state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
        info.parent = fields.at(1).toInt();
        info.group = fields.at(2).toInt();
        result << info;
    }
    return result;
}

// Live (not zombie) processes in one of `groups`, or children of this test.
inline QList<ProcessInfo> leftoverProcesses(const QList<pid_t> &groups)
{
    QList<ProcessInfo> result;
    for (const ProcessInfo &info : allProcesses()) {
        if (info.state == 'Z' || info.pid == getpid())
            continue;
        if (groups.contains(info.group) || info.parent == getpid())
            result << info;
    }
    return result;
}

inline bool isAlive(pid_t pid)
{
    // Signal 0 delivers nothing and only tests whether the process can be signalled. It also
    // succeeds for a zombie, hence the look at the state below.
    if (::kill(pid, 0) != 0)
        return false;
    for (const ProcessInfo &info : allProcesses()) {
        if (info.pid == pid)
            return info.state != 'Z';
    }
    return false;
}

} // namespace vexlo::test
