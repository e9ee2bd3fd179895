#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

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
    // One folder, opened at `startFolder`; `onChosen` runs only on a choice.
    virtual void chooseFolder(const QString &startFolder, PathHandler onChosen) = 0;
    // One existing file whose name ends in one of `suffixes` (without dots).
    virtual void chooseFile(const QStringList &suffixes, PathHandler onChosen) = 0;
};

// The real dialogs, window-modal to `window` and opened without a nested
// event loop.
class WindowUserPrompts final : public UserPrompts
{
public:
    explicit WindowUserPrompts(QWidget *window = nullptr) : m_window(window) {}

    void showAlert(const QString &title, const QString &message) override;
    void chooseFolder(const QString &startFolder, PathHandler onChosen) override;
    void chooseFile(const QStringList &suffixes, PathHandler onChosen) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace vexlo
