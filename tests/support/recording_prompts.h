#pragma once

#include "platform/user_prompts.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include "platform/settings_keys.h"
#include <QStringList>

namespace vexlo::test {

// Answers a model's alerts and open panels instead of the user: alerts are
// recorded, a panel picks the prepared answer (or is cancelled when it is empty).
class RecordingPrompts final : public UserPrompts
{
public:
    void showAlert(const QString &title, const QString &message) override
    {
        alerts.append({title, message});
    }
    // Recorded as an alert; the actions wait to be chosen by the test.
    void showAlertWithActions(const QString &title, const QString &message,
                              const QList<AlertAction> &actions) override
    {
        alerts.append({title, message});
        alertActions = actions;
    }
    void chooseFolder(const QString &startFolder, PathHandler onChosen) override
    {
        folderPanelStarts.append(startFolder);
        if (!folderAnswer.isEmpty())
            onChosen(folderAnswer);
    }
    void chooseFile(const QStringList &suffixes, PathHandler onChosen) override
    {
        fileSuffixes = suffixes;
        if (!fileAnswer.isEmpty())
            onChosen(fileAnswer);
    }

    void confirm(const QString &title, const QString &message, const QString &,
                 std::function<void()> onConfirmed) override
    {
        questions.append({title, message});
        if (confirmAnswer)
            onConfirmed();
    }

    // Answers with the second action (the Stop of a close question) unless
    // `pickFirst`; records the labels offered.
    void confirmEither(const QString &title, const QString &message, const QString &firstLabel,
                       std::function<void()> onFirst, const QString &secondLabel,
                       std::function<void()> onSecond) override
    {
        questions.append({title, message});
        offeredChoices.append({firstLabel, secondLabel});
        if (confirmAnswer)
            (pickFirst ? onFirst : onSecond)();
    }

    QList<QStringList> offeredChoices;
    bool pickFirst = false;
    QList<QPair<QString, QString>> alerts;
    QList<AlertAction> alertActions; // of the latest alert that had any
    QList<QPair<QString, QString>> questions;
    bool confirmAnswer = false;
    QStringList folderPanelStarts;
    QStringList fileSuffixes;
    QString folderAnswer;
    QString fileAnswer;
};

// Points the component installer at a closed loopback port, so a pass fails
// at once instead of reaching for the internet.
inline void pointComponentsAtClosedPort()
{
    for (const auto &key : {setting_keys::componentsPrimaryHostURL, setting_keys::componentsBackupHostURL,
                            setting_keys::componentsReleaseServiceURL})
        settings::set(key, QStringLiteral("https://127.0.0.1:9"));
}

// "[HH:mm:ss] " followed by `message`.
inline bool isLogLine(const QString &line, const QString &message)
{
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    return stamp.match(line).hasMatch() && line.mid(11) == message;
}

} // namespace vexlo::test
