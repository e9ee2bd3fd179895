#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vexlo::fuzz {

// Cuts `data` into chunks whose sizes come from its first byte, so that the
// fuzzer also explores where reads split the input.
inline void forEachChunk(const uint8_t *data, size_t size,
                         const std::function<void(QByteArrayView)> &visit)
{
    if (size == 0)
        return;
    const size_t step = size_t(data[0]) % 64 + 1;
    for (size_t offset = 1; offset < size; offset += step) {
        const size_t length = offset + step <= size ? step : size - offset;
        visit(QByteArrayView(reinterpret_cast<const char *>(data) + offset, qsizetype(length)));
    }
}

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace vexlo::fuzz
