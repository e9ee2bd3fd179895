#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace vexlo {

// The alerts and open panels a window model asks the user through. Each call
// returns at once; the answer, if any, arrives later through the callback on
// the main thread. Tests put their own answers in place of the dialogs.
class UserPrompts
{
public:
    using PathHandler = std::function<void(const QString &path)>;

    virtual ~UserPrompts() = default;

    // A warning with `title` as its text, `message` as its informative text
    // and one "OK" button.
    virtual void showAlert(const QString &title, const QString &message) = 0;
    // The same warning with a button per action beside "OK"; an action's
    // handler runs when its button closes the alert.
    struct AlertAction
    {
        QString label;
        std::function<void()> onChosen;
    };
    virtual void showAlertWithActions(const QString &title, const QString &message,
                                      const QList<AlertAction> &actions)
    {
        Q_UNUSED(actions);
        showAlert(title, message);
    }
    // One folder, opened at `startFolder`; `onChosen` runs only on a choice.
    virtual void chooseFolder(const QString &startFolder, PathHandler onChosen) = 0;
    // One existing file whose name ends in one of `suffixes` (without dots).
    virtual void chooseFile(const QStringList &suffixes, PathHandler onChosen) = 0;
    // A question with `title` as its text, `message` as its informative text,
    // a button `confirmLabel` and "Cancel"; `onConfirmed` runs only on the
    // first. Without an answer nothing happens.
    virtual void confirm(const QString &title, const QString &message, const QString &confirmLabel,
                         std::function<void()> onConfirmed)
    {
        Q_UNUSED(title);
        Q_UNUSED(message);
        Q_UNUSED(confirmLabel);
        Q_UNUSED(onConfirmed);
    }

    // The same question with two buttons beside "Cancel": `firstLabel`
    // (the default) and `secondLabel`, each with its own action.
    virtual void confirmEither(const QString &title, const QString &message,
                               const QString &firstLabel, std::function<void()> onFirst,
                               const QString &secondLabel, std::function<void()> onSecond)
    {
        Q_UNUSED(secondLabel);
        Q_UNUSED(onSecond);
        confirm(title, message, firstLabel, std::move(onFirst));
    }

    // What a file panel calls the files it offers.
    static QString fileFilterName(const QStringList &suffixes)
    {
        return suffixes == QStringList{QStringLiteral("txt")}
            ? QCoreApplication::translate("vexlo::UserPrompts", "Text files")
            : QCoreApplication::translate("vexlo::UserPrompts", "Media files");
    }
};

} // namespace vexlo
