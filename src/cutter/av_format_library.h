#pragma once

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vexlo {

// libavformat and libavutil, loaded the first time the cutter reads a file
// rather than at start: with the codec libraries they pull in they are most
// of the program's libraries, and only the cutter needs them. The same
// major versions as the headers the program was built with.
struct AvFormatLibrary
{
    decltype(&::av_log_set_level) logSetLevel = nullptr;
    decltype(&::avformat_alloc_context) allocContext = nullptr;
    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;

    // Loads the libraries once (from any thread); nothing when they or one
    // of the functions cannot be found, said once in the debug log.
    static const AvFormatLibrary *get();
};

} // namespace vexlo
