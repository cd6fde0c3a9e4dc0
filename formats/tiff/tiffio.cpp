#include "formats/tiff/tiffio.h"

namespace {

TStream &StreamOf(thandle_t handle) { return *static_cast<TStream *>(handle); }

// The client procedures. Stream failures become libtiff's own failure answers
// (a short count, -1): exceptions must not unwind through libtiff's C frames.
tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t size)
{
    try {
        return tmsize_t(StreamOf(handle).Read(buffer, size));
    } catch (...) {
        return -1;
    }
}

tmsize_t WriteProc(thandle_t handle, void *buffer, tmsize_t size)
{
    try {
        return tmsize_t(StreamOf(handle).Write(buffer, size));
    } catch (...) {
        return -1;
    }
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    const TSeekOrigin origin = whence == SEEK_CUR   ? TSeekOrigin::soCurrent
                               : whence == SEEK_END ? TSeekOrigin::soEnd
                                                    : TSeekOrigin::soBeginning;
    try {
        // libtiff passes relative moves as unsigned values holding a signed offset.
        return toff_t(StreamOf(handle).Seek(int64_t(offset), origin));
    } catch (...) {
        return toff_t(-1);
    }
}

int CloseProc(thandle_t) { return 0; } // the caller owns the stream

toff_t SizeProc(thandle_t handle) { return toff_t(StreamOf(handle).Size()); }

// libtiff reads strips and tiles straight out of the stream's memory. Its
// unmapped path refuses some files other programs read (tiffcp's tiled
// files among them), so the TIFF is always held in memory.
int MapProc(thandle_t handle, void **base, toff_t *size)
{
    auto &stream = static_cast<TMemoryStream &>(StreamOf(handle));
    *base = stream.Memory();
    *size = toff_t(stream.Size());
    return 1;
}

void UnmapProc(thandle_t, void *, toff_t) {}

// libtiff's messages never reach the user; a failed call is reported by name.
int Silent(TIFF *, void *, const char *, const char *, va_list) { return 1; }

std::string TagMessage(const char *call, uint32_t tag) { return std::string(call) + ": Tag = " + std::to_string(tag); }

} // namespace

void RaiseTiffError(const std::string &text) { throw ETiffError("ETiffError " + text); }

TiffHandle OpenTiff(TMemoryStream &stream)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions *)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        RaiseTiffError("TIFFOpen");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(ImageMemoryLimit()));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silent, nullptr);
    TIFF *tif = TIFFClientOpenExt("", "r", &stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                  UnmapProc, options.get());
    if (!tif)
        RaiseTiffError("TIFFOpen");
    return TiffHandle(tif);
}

uint16_t GetField16(TIFF *tif, uint32_t tag)
{
    uint16_t value = 0;
    if (!TIFFGetField(tif, tag, &value))
        RaiseTiffError(TagMessage("TIFFGetField", tag));
    return value;
}

uint32_t GetField32(TIFF *tif, uint32_t tag)
{
    uint32_t value = 0;
    if (!TIFFGetField(tif, tag, &value))
        RaiseTiffError(TagMessage("TIFFGetField", tag));
    return value;
}

uint16_t GetField16Or(TIFF *tif, uint32_t tag, uint16_t fallback)
{
    uint16_t value = 0;
    return TIFFGetField(tif, tag, &value) ? value : fallback;
}

void GetField3(TIFF *tif, uint32_t tag, uint16_t **a, uint16_t **b, uint16_t **c)
{
    if (!TIFFGetField(tif, tag, a, b, c))
        RaiseTiffError(TagMessage("TIFFGetField3", tag));
}
