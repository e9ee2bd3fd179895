#include "app/link_handoff.h"

#include "app/auxiliary_windows.h"
#include "app/vexlo_app.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "platform/incoming_links.h"
#include "storage/debug_logger.h"

#include <QCoreApplication>

namespace vexlo {

namespace {

constexpr qsizetype shownRefusals = 10;

void logLine(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("App"));
}

// A window busy with a download keeps its link; the new one gets a window
// of its own.
MainWindowView *idleMainWindow(MainWindowView *front)
{
    if (!front->viewModel()->isDownloading())
        return front;
    return VexloApp::openMainWindow();
}

} // namespace

void deliverHandedLinks(const HandoffMessage &message)
{
    QStringList taken;
    QStringList refusals;
    for (const QString &link : message.links) {
        const incoming_links::Checked checked = incoming_links::check(link);
        if (checked.link.isEmpty())
            refusals.append(incoming_links::refusalLine(link, checked.refusal));
        else
            taken.append(checked.link);
    }
    MainWindowView *front = VexloApp::showMainWindow();
    // The window's log also reaches the debug log. Hundreds of bad lines
    // must not bury it: the first few are said, the rest counted.
    for (qsizetype i = 0; i < refusals.size() && i < shownRefusals; ++i)
        front->viewModel()->addLog(refusals.at(i));
    if (refusals.size() > shownRefusals)
        front->viewModel()->addLog(QCoreApplication::translate("vexlo::LinkHandoff", "Refused %n more handed-over links.",
                                                               nullptr, int(refusals.size() - shownRefusals)));
    if (taken.isEmpty())
        return;
    if (message.target == HandoffMessage::Target::mainWindow && taken.size() == 1) {
        MainWindowView *window = idleMainWindow(front);
        window->viewModel()->setUrlText(taken.first());
        logLine(QStringLiteral("A handed-over link went into the link field: ")
                + incoming_links::shown(taken.first()));
        return;
    }
    BulkDownloadView *bulk = raiseBulkDownloadWindow();
    bulk->viewModel()->addURLsFromText(taken.join(u'\n'));
    // The intake's own count of what it took and why it skipped the rest.
    logLine(QStringLiteral("%1 handed-over links went to the Bulk Download intake: %2")
                .arg(taken.size())
                .arg(bulk->viewModel()->notice()));
}

} // namespace vexlo
