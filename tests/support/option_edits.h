#pragma once

#include "options/download_options_model.h"


namespace vexlo::test {

// The options model of a window's model (or a pointer to one), or the
// options model itself.
inline DownloadOptionsModel *optionsOf(DownloadOptionsModel &model) { return &model; }
inline DownloadOptionsModel *optionsOf(DownloadOptionsModel *model) { return model; }
template<typename Window>
DownloadOptionsModel *optionsOf(Window &&window)
{
    if constexpr (requires { window->downloadOptions(); })
        return window->downloadOptions();
    else
        return window.downloadOptions();
}

// Sets one member of the options as a control of the window would.
template<typename Owner, typename T, typename Value>
void setOption(Owner &&owner, T DownloadOptions::*member, const Value &value)
{
    optionsOf(owner)->edit([&](DownloadOptions &options) { options.*member = T(value); });
}

} // namespace vexlo::test
