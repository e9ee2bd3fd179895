#pragma once

#include "platform/line_stream.h"
#include "storage/process_output_collector.h"

namespace vexlo::test {

// A line stream whose pieces also go to a collector, as the engine uses it.
struct CollectingStream
{
    CollectingStream(ProcessOutputCollector &collector, QStringList redactions = {})
        : collector(collector), stream(std::move(redactions))
    {
    }
    QStringList feed(QByteArrayView chunk) { return collect(stream.feed(chunk)); }
    QStringList finish() { return collect(stream.finish()); }
    QStringList collect(QStringList pieces)
    {
        for (const QString &piece : pieces)
            collector.append(piece);
        return pieces;
    }

    ProcessOutputCollector &collector;
    LineStream stream;
};

} // namespace vexlo::test
