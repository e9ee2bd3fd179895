#include "main_window/clipboard_offer.h"

#include "platform/incoming_links.h"
#include "platform/settings_keys.h"

#include <QSet>

namespace vexlo {

namespace {

// Shared by every main window of the process; a link offered in one is not
// offered again in the next one activated.
QSet<QString> &offeredLinks()
{
    static QSet<QString> offered;
    return offered;
}

// A clipboard of megabytes is only looked at in its first part.
constexpr qsizetype clipboardScanLimit = 64 * 1024;
// The set stays small however long the application runs.
constexpr qsizetype rememberedLimit = 1000;

} // namespace

ClipboardOffer::ClipboardOffer(QObject *parent) : QObject(parent) {}

bool ClipboardOffer::isEnabled()
{
    return settings::get(setting_keys::offerClipboardLinks);
}

void ClipboardOffer::setEnabled(bool enabled)
{
    settings::set(setting_keys::offerClipboardLinks, enabled);
}

void ClipboardOffer::consider(const QString &clipboardText, const QString &current)
{
    if (!isEnabled())
        return;
    const QString link = incoming_links::firstLink(clipboardText, clipboardScanLimit);
    if (link.isEmpty() || offeredLinks().contains(link))
        return;
    if (offeredLinks().size() >= rememberedLimit)
        offeredLinks().clear();
    offeredLinks().insert(link);
    if (link == current.trimmed())
        return;
    setLink(link);
}

void ClipboardOffer::clear()
{
    setLink(QString());
}

void ClipboardOffer::forgetOffered()
{
    offeredLinks().clear();
}

void ClipboardOffer::setLink(const QString &link)
{
    if (m_link == link)
        return;
    m_link = link;
    emit linkChanged();
}

} // namespace vexlo
