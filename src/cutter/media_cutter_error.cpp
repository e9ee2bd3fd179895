#include "cutter/media_cutter_error.h"

namespace vexlo {

namespace {

QString ffmpegNotFoundText()
{
    return QStringLiteral(
        "The media conversion component is not installed. Please restart the app and try again.");
}

} // namespace

QString cutStoppedText()
{
    return QStringLiteral("Media processing stopped unexpectedly.");
}

Error makeError(MediaCutterError error, const QString &text)
{
    const QString description =
        error == MediaCutterError::ffmpegNotFound ? ffmpegNotFoundText() : text;
    return Error(ErrorDomain::MediaCutter, int(error), description);
}

bool isError(const Error &error, MediaCutterError which)
{
    return error == makeError(which);
}

} // namespace vexlo
