#include "app/auxiliary_windows.h"

#include "app/about_view.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vexlo {

namespace {

// Stands in for a window whose content is not built yet.
QWidget *placeholderContent(const QString &line)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *label = new QLabel(line, content);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return content;
}

} // namespace

void openBulkDownloadWindow()
{
    openWindow(new BulkDownloadView, QStringLiteral("Bulk Download"), 840, 760);
}

void openMediaCutterWindow()
{
    openWindow(placeholderContent(QStringLiteral("The media cutter is not available yet.")),
               QStringLiteral("Media Cutter"), 640, 720);
}

void openAboutWindow()
{
    openWindow(new AboutView, QStringLiteral("About"), 500, 700);
}

} // namespace vexlo
