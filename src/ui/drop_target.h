#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace vexlo {

// What a drop carries that a window can use: local files, and web links or
// plain text. Text beyond maximumTextSize is not read at all.
struct DroppedContent
{
    QStringList localFiles;
    // The web links of a uri-list, one a line; else the plain text.
    QString text;
    bool isTextTooLarge = false;

    static constexpr qsizetype maximumTextSize = 8 * 1024 * 1024;

    static DroppedContent read(const QMimeData *mime);
};

// Makes a whole window one drop target: its text fields no longer take drops
// of their own, so a link dropped on any of them reaches the window. `accepts`
// decides at drag enter (the cursor shows it), `take` gets the drop.
class DropTarget : public QObject
{
    Q_OBJECT
public:
    using Accepts = std::function<bool(const DroppedContent &)>;
    using Take = std::function<void(const DroppedContent &)>;

    static DropTarget *install(QWidget *window, Accepts accepts, Take take);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DropTarget(QWidget *window, Accepts accepts, Take take);

    Accepts m_accepts;
    Take m_take;
    bool m_accepting = false;
};

} // namespace vexlo
