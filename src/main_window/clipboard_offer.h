#pragma once

#include <QObject>
#include <QString>

namespace vexlo {

// The opt-in offer of a link found on the clipboard. The window hands over
// the clipboard's text when it becomes active (never by polling, so it also
// works where only the active window may read the clipboard); a link the
// application has offered once is never offered again, in any window.
// Nothing here starts a download: the user takes the offer with a press.
class ClipboardOffer : public QObject
{
    Q_OBJECT
public:
    explicit ClipboardOffer(QObject *parent = nullptr);

    // The stored setting "Offer links from the clipboard"; off by default.
    static bool isEnabled();
    static void setEnabled(bool enabled);

    // The link on offer, or empty.
    QString link() const { return m_link; }

    // Reads the clipboard's text when the window becomes active. Offers its
    // first acceptable link unless the setting is off, the link was offered
    // before or `current` (the link field) already holds it.
    void consider(const QString &clipboardText, const QString &current);
    // The offer is taken or turned down: the link is not offered again.
    void clear();

    // Forgets every link offered so far, for tests.
    static void forgetOffered();

signals:
    void linkChanged();

private:
    void setLink(const QString &link);

    QString m_link;
};

} // namespace vexlo
