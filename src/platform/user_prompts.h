#pragma once

#include <QString>
#include <QStringList>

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

} // namespace vexlo
