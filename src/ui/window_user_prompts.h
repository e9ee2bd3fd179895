/*
 * Puts the UserPrompts interface onto Qt message boxes and file dialogs that share one parent
 * widget. Answers come back through the callbacks passed in, not as return values.
 */
#pragma once

#include "platform/user_prompts.h"

#include <QPointer>
#include <QWidget>

namespace vexlo {

// The real dialogs, window-modal to `window` and opened without a nested
// event loop.
class WindowUserPrompts final : public UserPrompts
{
public:
    explicit WindowUserPrompts(QWidget *window = nullptr) : m_window(window) {}

    void showAlert(const QString &title, const QString &message) override;
    void showAlertWithActions(const QString &title, const QString &message,
                              const QList<AlertAction> &actions) override;
    void chooseFolder(const QString &startFolder, PathHandler onChosen) override;
    void chooseFile(const QStringList &suffixes, PathHandler onChosen) override;
    void confirm(const QString &title, const QString &message, const QString &confirmLabel,
                 std::function<void()> onConfirmed) override;
    void confirmEither(const QString &title, const QString &message, const QString &firstLabel,
                       std::function<void()> onFirst, const QString &secondLabel,
                       std::function<void()> onSecond) override;

private:
    // Becomes null when the widget is destroyed, so prompts that outlive their window open without
    // a parent, and their message boxes become application-modal, instead of using a dangling
    // pointer.
    QPointer<QWidget> m_window;
};

} // namespace vexlo
