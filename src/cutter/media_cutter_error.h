#pragma once

#include "platform/error.h"

namespace vexlo {

// How a cut ends when it cannot succeed.
enum class MediaCutterError {
    cuttingFailed,  // carries its own text
    ffmpegNotFound,
};

// The error value (the MediaCutter domain, code = the case's position). Only
// cuttingFailed uses `text`, as its description.
Error makeError(MediaCutterError error, const QString &text = {});
// True when `error` is this case of MediaCutterError, whatever text it carries.
bool isError(const Error &error, MediaCutterError which);

// The text of a cut that ended without success.
QString cutStoppedText();

} // namespace vexlo
