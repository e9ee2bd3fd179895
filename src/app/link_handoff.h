#pragma once

#include "platform/handoff_message.h"

namespace vexlo {

// Puts links given to the application from outside (its command line, a
// later launch, a "vexlo:" link) where they were meant to go: one link into
// a main window's link field, several or --queue into the Bulk Download
// queue through the intake a paste takes. Each link is checked here again;
// a refused one is said in the main window's log. Nothing starts a download.
void deliverHandedLinks(const HandoffMessage &message);

} // namespace vexlo
