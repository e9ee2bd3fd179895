/*
 * Turns a window's drag and drop events into one answer and one delivery. An event filter on the
 * window reads the mime data, asks the accepting callback at drag enter and repeats that answer
 * for the moves. The drop is read and asked about again before its content is handed over.
 */
#include "ui/drop_target.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace vexlo {

// Web links win over plain text, and text counts only when there are no local files either; files
// and links can come together. URLs of other schemes are left out, and null data gives empty
// content.
DroppedContent DroppedContent::read(const QMimeData *mime)
{
    DroppedContent content;
    if (!mime)
        return content;
    QStringList links;
    if (mime->hasUrls()) {
        for (const QUrl &url : mime->urls()) {
            if (url.isLocalFile())
                content.localFiles.append(url.toLocalFile());
            else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                links.append(url.toString());
        }
    }
    if (!links.isEmpty()) {
        content.text = links.join(u'\n');
    } else if (mime->hasText() && content.localFiles.isEmpty()) {
        // Measured in bytes before it is decoded: a huge drop costs nothing.
        if (mime->data(QStringLiteral("text/plain")).size() > maximumTextSize
            || mime->data(QStringLiteral("text/plain;charset=utf-8")).size() > maximumTextSize)
            content.isTextTooLarge = true;
        else
            content.text = mime->text();
    }
    return content;
}

DropTarget *DropTarget::install(QWidget *window, Accepts accepts, Take take)
{
    return new DropTarget(window, std::move(accepts), std::move(take));
}

DropTarget::DropTarget(QWidget *window, Accepts accepts, Take take)
    : QObject(window), m_accepts(std::move(accepts)), m_take(std::move(take))
{
    // Only children that exist now are switched off, so install the target once the window's
    // fields are built. Qt then offers a drag over them to the nearest parent that accepts drops.
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->setAcceptDrops(false);
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Read once per drag, not at every move of the pointer.
        if (event->type() == QEvent::DragEnter)
            m_accepting = m_accepts(DroppedContent::read(drag->mimeData()));
        if (m_accepting)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const DroppedContent content = DroppedContent::read(drop->mimeData());
        if (!m_accepts(content)) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        m_accepting = false;
        m_take(content);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace vexlo
