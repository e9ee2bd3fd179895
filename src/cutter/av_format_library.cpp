/*
 * Loads the two FFmpeg libraries at run time and hands out the few functions needed from them as
 * one table. load() gives up at the first library or function it cannot find, so a table that is
 * handed out has no null member. get() runs it once and keeps the outcome, failure included, for
 * the rest of the process.
 */
#include "cutter/av_format_library.h"

#include "storage/debug_logger.h"

#include <QLibrary>

#include <optional>

namespace vexlo {

namespace {

std::optional<AvFormatLibrary> load()
{
    // Kept loaded for the rest of the process.
    static QLibrary util(QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR);
    static QLibrary format(QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR);
    const auto fail = [](const QLibrary &library) -> std::optional<AvFormatLibrary> {
        DebugLogger::shared().log(QStringLiteral("The media library could not be loaded: %1").arg(library.errorString()),
                                  QStringLiteral("Cutter"));
        return std::nullopt;
    };
    if (!util.load())
        return fail(util);
    if (!format.load())
        return fail(format);
    AvFormatLibrary library;
    const auto resolve = [](QLibrary &from, auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(from.resolve(name));
        return function != nullptr;
    };
    if (!resolve(util, library.logSetLevel, "av_log_set_level")
        || !resolve(format, library.allocContext, "avformat_alloc_context")
        || !resolve(format, library.openInput, "avformat_open_input")
        || !resolve(format, library.findStreamInfo, "avformat_find_stream_info")
        || !resolve(format, library.closeInput, "avformat_close_input"))
        return fail(format);
    // The level is global to libavutil, so this silences its default log output for the whole
    // process.
    library.logSetLevel(AV_LOG_QUIET);
    return library;
}

} // namespace

const AvFormatLibrary *AvFormatLibrary::get()
{
    static const std::optional<AvFormatLibrary> loaded = load();
    return loaded ? &*loaded : nullptr;
}

} // namespace vexlo
