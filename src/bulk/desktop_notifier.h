#pragma once

#include <QString>

namespace vexlo {

// Desktop notifications through the freedesktop notification service on the
// session bus. Fire and forget: with no bus or no service nothing happens,
// and the caller never waits for an answer.
namespace desktop_notifier {

void notify(const QString &summary, const QString &body);

// "<n> completed, <m> failed." for a finished bulk run.
QString runSummaryBody(int completed, int failed);

} // namespace desktop_notifier

} // namespace vexlo
