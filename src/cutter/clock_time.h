#pragma once

// The cutter's clock-time rules live in the core, where a download's time
// range is checked with them too.
#include "platform/clock_time.h"
