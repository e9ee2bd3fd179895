#include "ui/system_appearance.h"

#include "ui/appearance.h"
#include "ui/readable_style.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStyleFactory>
#include <QTimer>

namespace vexlo {

namespace {

// Watches every object's events for a theme or style change and applies the
// readable palette again, once per burst (each widget hears the change).
class AppearanceFollower : public QObject
{
public:
    using QObject::QObject;

    void apply()
    {
        m_applying = true;
        // The desktop's style, wrapped once (a new desktop style is wrapped
        // again when it arrives).
        // The proxy takes the style over, so the application does not
        // delete it on the swap.
        if (!qobject_cast<ReadableStyle *>(QApplication::style()))
            QApplication::setStyle(new ReadableStyle(QApplication::style()));
        const QPalette wanted = readablePalette(systemPalette());
        QApplication::setPalette(wanted);
        m_applying = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!m_applying && !m_pending
            && (type == QEvent::ThemeChange || type == QEvent::StyleChange
                || (type == QEvent::ApplicationPaletteChange && watched == qApp))) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                apply();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_applying = false;
    bool m_pending = false;
};

QPointer<AppearanceFollower> &follower()
{
    static QPointer<AppearanceFollower> instance;
    return instance;
}

} // namespace

StandInDarkDesktopStyle::StandInDarkDesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void StandInDarkDesktopStyle::polish(QPalette &palette)
{
    palette = standardPalette();
}

QPalette StandInDarkDesktopStyle::standardPalette() const
{
    // Roughly what a dark desktop theme gives.
    QPalette palette(QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    palette.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xec));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
    return palette;
}

QPalette readablePalette(const QPalette &system)
{
    return isDarkAppearance(system) ? darkPalette() : lightPalette();
}

QPalette systemPalette()
{
    // An empty palette sets nothing of its own: the application's palette
    // falls back to the platform theme's and the style's.
    QApplication::setPalette(QPalette());
    return QApplication::palette();
}

void followSystemAppearance()
{
    if (!follower()) {
        follower() = new AppearanceFollower(qApp);
        qApp->installEventFilter(follower());
    }
    follower()->apply();
}

} // namespace vexlo
