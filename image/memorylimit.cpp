// The image memory limit, and Qt's readers held to it.
#include "image/memorylimit.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <climits>

namespace {
std::atomic<size_t> g_imageMemoryLimit{size_t(1) << 30};
} // namespace

size_t ImageMemoryLimit() { return g_imageMemoryLimit.load(); }
void SetImageMemoryLimit(size_t bytes) { g_imageMemoryLimit.store(bytes); }

QImage ReadWithinMemoryLimit(QImageReader &reader)
{
    // Qt counts its limit in whole megabytes, and 0 would mean no limit at all.
    constexpr size_t kMegabyte = size_t(1) << 20;
    const size_t megabytes = std::clamp<size_t>((ImageMemoryLimit() + kMegabyte - 1) / kMegabyte, 1, INT_MAX);
    QImageReader::setAllocationLimit(int(megabytes));
    return reader.read();
}

QImage ReadWithinMemoryLimit(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return ReadWithinMemoryLimit(reader);
}
