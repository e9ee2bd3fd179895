/*
 * Each prompt creates a Qt dialog on the heap, stores the caller's callback in a connection and
 * calls open(), which returns at once. The answer therefore arrives later through the callback, so
 * whatever the callback captures must still be valid when the user answers. The dialogs delete
 * themselves on close, and the stored callbacks go with them. Dismissing a dialog, or choosing OK
 * or Cancel, runs no callback.
 */
#include "ui/window_user_prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vexlo {

void WindowUserPrompts::showAlert(const QString &title, const QString &message)
{
    // The title is passed twice: once for the window's title bar and once as the box's main text,
    // with the message as the smaller text below it.
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, m_window);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks only the parent's window, so without a parent the box has to block
    // the whole application instead.
    box->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

void WindowUserPrompts::showAlertWithActions(const QString &title, const QString &message,
                                             const QList<AlertAction> &actions)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, m_window);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    for (const AlertAction &action : actions) {
        QPushButton *button = box->addButton(action.label, QMessageBox::ActionRole);
        // The handler is copied into the lambda because the caller's list may be gone by the time
        // the button is clicked. An action without a handler just closes the box.
        QObject::connect(button, &QPushButton::clicked, box, [handler = action.onChosen] {
            if (handler)
                handler();
        });
    }
    // Enter then dismisses the alert rather than triggering one of the actions.
    box->setDefaultButton(QMessageBox::Ok);
    box->open();
}

void WindowUserPrompts::chooseFolder(const QString &startFolder, PathHandler onChosen)
{
    auto *dialog = new QFileDialog(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setDirectory(startFolder);
    // fileSelected comes only when the dialog is accepted, so cancelling leaves onChosen uncalled.
    // It is called without a test for an empty handler, so callers must pass a real one.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [onChosen = std::move(onChosen)](const QString &path) {
                         if (!path.isEmpty())
                             onChosen(path);
                     });
    dialog->open();
}

void WindowUserPrompts::chooseFile(const QStringList &suffixes, PathHandler onChosen)
{
    auto *dialog = new QFileDialog(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString &suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    // Suffixes come without a dot: "mp4" and "mkv" give "*.mp4 *.mkv" inside the parentheses,
    // where Qt looks for the patterns. One arg() call fills both places, so a percent sign in the
    // name is not taken for a placeholder.
    dialog->setNameFilter(QStringLiteral("%1 (%2)").arg(fileFilterName(suffixes),
                                                        patterns.join(QLatin1Char(' '))));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [onChosen = std::move(onChosen)](const QString &path) {
                         if (!path.isEmpty())
                             onChosen(path);
                     });
    dialog->open();
}

void WindowUserPrompts::confirm(const QString &title, const QString &message,
                                const QString &confirmLabel, std::function<void()> onConfirmed)
{
    auto *box = new QMessageBox(QMessageBox::Question, title, title, QMessageBox::NoButton, m_window);
    box->setInformativeText(message);
    QPushButton *yes = box->addButton(confirmLabel, QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Enter cancels, so confirming takes a deliberate choice. The button is looked up in the box,
    // so Cancel must have been added before this.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    // The confirm button has its own label and no standard button code, so it is recognised by its
    // pointer. The box owns the button, which keeps the pointer valid for as long as this
    // connection exists.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [yes, onConfirmed = std::move(onConfirmed)](QAbstractButton *clicked) {
                         if (clicked == yes && onConfirmed)
                             onConfirmed();
                     });
    box->open();
}

void WindowUserPrompts::confirmEither(const QString &title, const QString &message,
                                      const QString &firstLabel, std::function<void()> onFirst,
                                      const QString &secondLabel, std::function<void()> onSecond)
{
    auto *box = new QMessageBox(QMessageBox::Question, title, title, QMessageBox::NoButton, m_window);
    box->setInformativeText(message);
    QPushButton *first = box->addButton(firstLabel, QMessageBox::AcceptRole);
    QPushButton *second = box->addButton(secondLabel, QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    // The clicked button itself decides which callback runs, as the two choices have different
    // roles. Cancel matches neither and so does nothing.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [first, second, onFirst = std::move(onFirst),
                      onSecond = std::move(onSecond)](QAbstractButton *clicked) {
                         if (clicked == first && onFirst)
                             onFirst();
                         else if (clicked == second && onSecond)
                             onSecond();
                     });
    box->open();
}

} // namespace vexlo
