#pragma once

#include <QByteArray>
#include <QImage>
#include <QLabel>

namespace vexlo {

// A picture shown from bytes fetched elsewhere, decoded off the main thread
// and scaled to fit. Bytes that are no image, or an image too large to
// decode, show nothing.
class ThumbnailImage : public QLabel
{
    Q_OBJECT
public:
    explicit ThumbnailImage(QSize size, QWidget *parent = nullptr);

    void setImageData(const QByteArray &data);
    bool hasPicture() const { return m_hasPicture; }

    // Decodes and scales within `size`; a null image for anything that is no
    // picture or would need more than `maxPixels` to decode. Blocking work.
    static QImage decode(const QByteArray &data, QSize size, qint64 maxPixels = 40'000'000);

signals:
    void pictureChanged();

private:
    void showDecoded(const QImage &image, quint64 generation);

    QSize m_size;
    quint64 m_generation = 0;
    bool m_hasPicture = false;
};

} // namespace vexlo
