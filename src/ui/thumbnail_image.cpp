/*
 * Decodes image bytes on a worker thread and shows the result in a fixed-size label, which hides
 * when there is no picture. Each new set of bytes raises a generation number; a decode that
 * finishes under an older number is dropped, so a slow earlier picture cannot replace a later one.
 */
#include "ui/thumbnail_image.h"

#include <QBuffer>
#include <QFuture>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace vexlo {

ThumbnailImage::ThumbnailImage(QSize size, QWidget *parent) : QLabel(parent), m_size(size)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
}

QImage ThumbnailImage::decode(const QByteArray &data, QSize size, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Checked before read(), so that too large an image is refused without decoding it; qint64
    // keeps the product from overflowing an int.
    if (!full.isValid() || qint64(full.width()) * full.height() > maxPixels)
        return {};
    // Formats that can scale while decoding save the memory of the full size.
    reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The scaled size applies before the automatic rotation: for a 160 x 90 box, a 4000 x 3000
    // photo is read at 120 x 90, becomes 90 x 120 after a quarter turn and must shrink again.
    if (image.width() > size.width() || image.height() > size.height())
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void ThumbnailImage::setImageData(const QByteArray &data)
{
    const quint64 generation = ++m_generation;
    if (data.isEmpty()) {
        showDecoded({}, generation);
        return;
    }
    // In device pixels: 160 x 90 at a ratio of 2 gives 320 x 180, which showDecoded's pixel ratio
    // brings back to 160 x 90 on screen.
    const QSize size = m_size * devicePixelRatioF();
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        showDecoded(watcher->result(), generation);
    });
    watcher->setFuture(QtConcurrent::run([data, size] { return decode(data, size); }));
}

void ThumbnailImage::showDecoded(const QImage &image, quint64 generation)
{
    if (generation != m_generation)
        return;
    m_hasPicture = !image.isNull();
    if (m_hasPicture) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        setPixmap(pixmap);
    } else {
        clear();
    }
    setVisible(m_hasPicture);
    emit pictureChanged();
}

} // namespace vexlo
