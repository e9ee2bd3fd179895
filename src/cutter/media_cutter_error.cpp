/*
 * Builds and compares the cutter's error values. makeError uses a fixed text for ffmpegNotFound
 * and the caller's for cuttingFailed; isError compares with a freshly made value that has no
 * caller's text.
 */
#include "cutter/media_cutter_error.h"

#include <QCoreApplication>

namespace vexlo {

namespace {

// Gives the free functions below a tr() with its own translation context.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(MediaCutterError)
};

QString ffmpegNotFoundText()
{
    return Texts::tr(
        "The media conversion component is not installed. Please restart the app and try again.");
}

} // namespace

QString cutStoppedText()
{
    return Texts::tr("Media processing stopped unexpectedly.");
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
