#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace vexlo {

class DownloadOptionsModel;
struct OptionField;

// Binds the plain controls of a window's option rows to its options model:
// each shows its row's value and forwards the user's edits, by the row's
// kind (a switch, a picker, a text field, a spin box, a segment control, a
// group of check boxes). A control is enabled while the window is idle and
// its row's condition holds.
class OptionControls : public QObject
{
    Q_OBJECT
public:
    OptionControls(DownloadOptionsModel *model, QObject *parent);

    DownloadOptionsModel *model() const { return m_model; }
    // A control of the row's kind, named by the row and bound (a row of
    // several choices gets a box of check boxes, four to a line).
    QWidget *make(const QString &key, QWidget *parent);
    // A control made elsewhere, for the row of `key`.
    void bind(QWidget *control, const QString &key);
    void setIdle(bool idle);
    bool isIdle() const { return m_idle; }

private:
    struct Bound
    {
        QPointer<QWidget> control;
        const OptionField *field;
    };
    void forward(const Bound &bound);
    void show(const Bound &bound);
    void showAll();
    void edit(const OptionField *field, const QVariant &value);

    DownloadOptionsModel *m_model;
    QList<Bound> m_bound;
    bool m_idle = true;
};

} // namespace vexlo
