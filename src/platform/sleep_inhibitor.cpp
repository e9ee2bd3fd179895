/*
 * Keeps a single suspend-and-idle inhibition for however many Holds are alive. Holds only move the
 * counter m_holds; settle() compares it with m_state and either starts a request or gives back
 * what is held. Requests are asynchronous: askPortal() passes on to askLogind() when it fails, and
 * answered() records the outcome. State::asking spans both attempts, so no second request starts
 * meanwhile.
 */
#include "platform/sleep_inhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vexlo {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// The portal's flags: 4 suspend, 8 idle.
constexpr uint portalSuspendAndIdle = 4 | 8;

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindInterface = QStringLiteral("org.freedesktop.login1.Manager");

// Translated at each request, not kept as a constant like the names above, because static
// initialisation runs before a translator can be installed.
QString reason()
{
    return SleepInhibitor::tr("Downloading");
}

} // namespace

SleepInhibitor &SleepInhibitor::shared()
{
    // The application object must exist at the first call: it becomes the parent and deletes the
    // instance.
    static SleepInhibitor *instance = new SleepInhibitor(QCoreApplication::instance());
    return *instance;
}

SleepInhibitor::SleepInhibitor(QObject *parent) : QObject(parent) {}

SleepInhibitor::Hold &SleepInhibitor::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // Gives up this object's own hold first; the other's then moves over without touching the
        // counter. With both held, m_holds goes from 2 to 1.
        release();
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void SleepInhibitor::Hold::release()
{
    // Clearing the flag along with the test makes a second call, or the destructor after an
    // explicit release, do nothing.
    if (std::exchange(m_held, false))
        shared().give();
}

SleepInhibitor::Hold SleepInhibitor::hold()
{
    Hold held;
    held.m_held = true;
    shared().take();
    return held;
}

SleepInhibitor::Via SleepInhibitor::via() const
{
    switch (m_state) {
    case State::portal:
        return Via::portal;
    case State::logind:
        return Via::logind;
    default:
        return Via::none;
    }
}

void SleepInhibitor::take()
{
    if (++m_holds == 1)
        settle();
}

void SleepInhibitor::give()
{
    if (--m_holds == 0)
        settle();
}

void SleepInhibitor::settle()
{
    const bool wanted = m_holds > 0;
    if (wanted && m_state == State::idle) {
        // Set before asking, because with neither bus connected askPortal() reaches answered()
        // before it returns; setting it afterwards would overwrite idle and leave the state stuck
        // at asking.
        m_state = State::asking;
        askPortal();
        return;
    }
    // While asking there is no handle to give back yet; answered() calls settle() again once there
    // is.
    if (wanted || m_state == State::idle || m_state == State::asking)
        return;
    if (m_state == State::portal) {
        QDBusMessage close = QDBusMessage::createMethodCall(portalService, m_portalRequest,
                                                            requestInterface, QStringLiteral("Close"));
        QDBusConnection::sessionBus().send(close);
        m_portalRequest.clear();
    } else {
        m_lock = QDBusUnixFileDescriptor();
    }
    m_state = State::idle;
    emit changed();
}

void SleepInhibitor::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        askLogind();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface,
                                                       QStringLiteral("Inhibit"));
    call << QString() << portalSuspendAndIdle
         << QVariantMap{{QStringLiteral("reason"), reason()}};
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *done;
        if (reply.isError()) {
            askLogind();
            return;
        }
        // Stored before answered(), which may settle at once and close this very path.
        m_portalRequest = reply.value().path();
        answered(Via::portal);
    });
}

void SleepInhibitor::askLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        answered(Via::none);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath, logindInterface,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Vexlo") << reason()
         << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
        if (reply.isError() || !reply.value().isValid()) {
            answered(Via::none);
            return;
        }
        // This copy keeps the descriptor open after the watcher and its reply are gone; logind
        // ends the inhibition when the last one closes.
        m_lock = reply.value();
        answered(Via::logind);
    });
}

void SleepInhibitor::answered(Via via)
{
    switch (via) {
    case Via::portal:
        m_state = State::portal;
        break;
    case Via::logind:
        m_state = State::logind;
        break;
    case Via::none:
        // Nothing to hold; the next first Hold asks again.
        m_state = State::idle;
        return;
    }
    // If the last Hold went during the request, changed() fires twice: here, then again when
    // settle() gives the inhibition back.
    emit changed();
    // The last Hold may have gone while the desktop answered.
    settle();
}

} // namespace vexlo
