#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace vexlo {

// A stored setting: its name in the settings file and the value meant when
// it is absent. The names and their value types are those of the file.
template<typename T>
struct SettingKey
{
    QString name;
    T fallback{};
};

// The one way product code reads and writes the settings file (organisation
// "Kitra", application "Vexlo"). The file is read once, on first use; reads
// are then answered from memory on any thread, and a change made to the file
// by anything else is not seen. Writes land in memory at once
// and reach the file on a writer thread of their own, several at a time, so
// no caller ever waits for the file. flush() waits for them (at quit).
namespace settings {

// The stored value, or an invalid QVariant when there is none.
QVariant value(const QString &name);
bool contains(const QString &name);
void setValue(const QString &name, const QVariant &value);
void remove(const QString &name);

// The changes made while one lives reach the file in one write, so a kill
// never leaves some of them stored and not the others.
class Batch
{
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

// Blocks until every change made so far is in the file. For the quit path
// and tests only: never on the main thread while the app runs.
void flush();
// Reads the file again, after every change made so far is in it. For tests
// that change the file behind the module's back.
void reload();
// Whether the latest write of the file succeeded. Changes a failed write
// could not store go again with the next write.
bool lastWriteSucceeded();
// After each write of the file, `handler` runs on the main thread with an
// empty text when the write succeeded, else the reason. It stops when
// `context` goes.
void onWritten(QObject *context, std::function<void(const QString &failure)> handler);
// Where the file lives.
QString fileName();

inline bool get(const SettingKey<bool> &key)
{
    const QVariant stored = value(key.name);
    return stored.isValid() ? stored.toBool() : key.fallback;
}

inline QString get(const SettingKey<QString> &key)
{
    const QVariant stored = value(key.name);
    return stored.isValid() ? stored.toString() : key.fallback;
}

// A stored value that is no whole number reads as the fallback.
inline int get(const SettingKey<int> &key)
{
    const QVariant stored = value(key.name);
    bool ok = false;
    const int number = stored.isValid() ? stored.toInt(&ok) : 0;
    return ok ? number : key.fallback;
}

inline QByteArray get(const SettingKey<QByteArray> &key)
{
    const QVariant stored = value(key.name);
    return stored.isValid() ? stored.toByteArray() : key.fallback;
}

// A stored number that is no finite number means the default.
inline double get(const SettingKey<double> &key)
{
    bool ok = false;
    const double stored = value(key.name).toDouble(&ok);
    return ok && qIsFinite(stored) ? stored : key.fallback;
}

template<typename T>
void set(const SettingKey<T> &key, const T &stored)
{
    setValue(key.name, QVariant::fromValue(stored));
}

} // namespace settings

} // namespace vexlo
