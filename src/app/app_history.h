#pragma once

namespace vexlo {

class HistoryStore;
class HistoryView;

// The application's one download history: made on first use, fed by every
// engine's records, and holding, when it is made new, the queue's
// completed entries and the download archive's ids.
HistoryStore *applicationHistory();
// Lets the history's last writes land (the quit).
void flushApplicationHistory();

// The History window; the open one comes to the front.
HistoryView *openHistoryWindow();

} // namespace vexlo
