/*
 * Keeps what is known about installed components in the settings, and counts running release
 * checks in memory. A recorded version is given out only after the file's present fingerprint
 * matches the stored one. A check's outcome is stored as a state word with a note, while the
 * running count ends with the process.
 */
#include "components/component_records.h"

#include "components/component_files.h"

#include <QFileInfo>
#include <QHash>

namespace vexlo::component_records {

QString previousPath(const QString &path)
{
    return path + QStringLiteral(".previous");
}

bool isRecordedValid(const QString &path)
{
    const auto fingerprint = component_files::componentFingerprint(path);
    if (!fingerprint)
        return false;
    const QVariant record = settings::value(setting_keys::componentValidation(QFileInfo(path).fileName()).name);
    return record.isValid() && record.toString() == *fingerprint;
}

std::optional<QString> recordedVersion(const QString &path)
{
    // A file changed since its validation no longer matches, so its old version is not reported.
    if (!isRecordedValid(path))
        return std::nullopt;
    const QString version = settings::get(setting_keys::componentVersion(QFileInfo(path).fileName()));
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

QString recordedChannel(const QString &path)
{
    // Does not depend on the validation record, unlike the version.
    const QString channel = settings::get(channelKey(QFileInfo(path).fileName()));
    return channel.isEmpty() ? QStringLiteral("stable") : channel;
}

namespace {

const QString pendingText = QStringLiteral("pending");
const QString currentText = QStringLiteral("current");
const QString failedText = QStringLiteral("failed");

QHash<QString, int> &runningChecks()
{
    static QHash<QString, int> running;
    return running;
}

} // namespace

ReleaseCheck releaseCheck(const QString &record)
{
    const QString state = settings::get(setting_keys::componentCheckState(record));
    ReleaseCheck check;
    check.note = settings::get(setting_keys::componentCheckNote(record));
    // Any other text, empty included, leaves the state at none.
    if (state == pendingText)
        check.state = ReleaseCheck::State::pending;
    else if (state == currentText)
        check.state = ReleaseCheck::State::current;
    else if (state == failedText)
        check.state = ReleaseCheck::State::failed;
    return check;
}

void noteReleaseCheck(const QString &record, ReleaseCheck::State state, const QString &note)
{
    QString text;
    switch (state) {
    case ReleaseCheck::State::pending: text = pendingText; break;
    case ReleaseCheck::State::current: text = currentText; break;
    case ReleaseCheck::State::failed: text = failedText; break;
    // Stored as empty text, which releaseCheck reads back as none.
    case ReleaseCheck::State::none: break;
    }
    const settings::Batch together;
    settings::set(setting_keys::componentCheckState(record), text);
    settings::set(setting_keys::componentCheckNote(record), note);
}

bool isReleaseCheckRunning(const QString &record)
{
    // value() gives 0 for an unknown record without adding an entry.
    return runningChecks().value(record) > 0;
}

RunningReleaseCheck::RunningReleaseCheck(QString record) : m_record(std::move(record))
{
    ++runningChecks()[m_record];
}

RunningReleaseCheck::~RunningReleaseCheck()
{
    // A count, not a flag: when two checks overlap, the first to end leaves 1 and the record still
    // counts as running; the second removes the entry.
    if (--runningChecks()[m_record] <= 0)
        runningChecks().remove(m_record);
}

} // namespace vexlo::component_records
