/*
 * Produces raw CCITT Group 4 data for a 1-bit image by writing it as a one-strip TIFF into memory
 * through libtiff's client procedures, then reopening that memory and copying the strip's coded
 * bytes out unchanged. Input rows are MSB-first, (width + 7) / 8 bytes each, with a 1 bit black.
 * libtiff's own messages are silenced; a failing call throws EPdfError naming it.
 */
#include "pdf/group4.h"
#include "pdf/pdferror.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A growing file in memory behind libtiff's client procedures.
struct MemoryFile {
    std::string bytes;
    toff_t pos = 0;
};

tsize_t ReadProc(thandle_t h, tdata_t buf, tsize_t size)
{
    // Copies at most what lies past pos; 0 at or beyond the end tells libtiff the file has ended.
    auto *f = static_cast<MemoryFile *>(h);
    if (f->pos >= f->bytes.size())
        return 0;
    const size_t n = std::min<size_t>(size, f->bytes.size() - f->pos);
    std::memcpy(buf, f->bytes.data() + f->pos, n);
    f->pos += n;
    return tsize_t(n);
}

// Writing past the end grows the string; a gap left by an earlier seek past the end is filled with
// zero bytes.
tsize_t WriteProc(thandle_t h, tdata_t buf, tsize_t size)
{
    auto *f = static_cast<MemoryFile *>(h);
    if (f->pos + size > f->bytes.size())
        f->bytes.resize(f->pos + size);
    std::memcpy(f->bytes.data() + f->pos, buf, size);
    f->pos += size;
    return size;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence)
{
    auto *f = static_cast<MemoryFile *>(h);
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->bytes.size();
    f->pos = base + off;
    return f->pos;
}

// Closing does nothing, as the MemoryFile belongs to EncodeGroup4 and outlives each handle;
// mapping reports failure, so libtiff reads through ReadProc.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile *>(h)->bytes.size(); }
int MapProc(thandle_t, tdata_t *, toff_t *) { return 0; }
void UnmapProc(thandle_t, tdata_t, toff_t) {}

// libtiff's own messages are not shown; each failed call is reported by name.
int SilentHandler(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF *t) const { TIFFClose(t); }
};

[[noreturn]] void Fail(const char *call) { throw EPdfError(std::string("Group 4 coding failed in ") + call); }

} // namespace

std::string EncodeGroup4(const std::vector<uint8_t> &rows, int width, int height)
{
    // Width 10 gives 2 bytes a row; rows must hold exactly rowBytes * height bytes.
    const size_t rowBytes = (size_t(width) + 7) / 8;
    if (width <= 0 || height <= 0 || rows.size() != rowBytes * size_t(height))
        throw EPdfError("Group 4 coding: rows do not match the size");
    MemoryFile file;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, SilentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, SilentHandler, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("group4", "w", &file, ReadProc, WriteProc, SeekProc,
                                                            CloseProc, SizeProc, MapProc, UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (!tif)
        Fail("TIFFClientOpen");
    TIFF *t = tif.get();
    // With MINISWHITE a 1 bit is black, so the coder sees the bits unchanged.
    if (!TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width)) || !TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height))
        || !TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1) || !TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1)
        || !TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4)
        || !TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE)
        || !TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB)
        || !TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(height)))
        Fail("TIFFSetField");
    if (TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t *>(rows.data()), tmsize_t(rows.size())) < 0)
        Fail("TIFFWriteEncodedStrip");
    // Closing writes the strip and the directory into file.bytes; the reopened handle reads what
    // it wrote.
    tif.reset();
    // The coded strip is the CCITT data itself: read it back out of the file.
    file.pos = 0;
    TIFFOpenOptions *readOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(readOptions, SilentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(readOptions, SilentHandler, nullptr);
    tif.reset(TIFFClientOpenExt("group4", "r", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, readOptions));
    TIFFOpenOptionsFree(readOptions);
    if (!tif)
        Fail("TIFFClientOpen");
    const uint64_t size = TIFFGetStrileByteCount(tif.get(), 0);
    std::string coded(size, '\0');
    // An empty strip or a short read both count as failure.
    if (size == 0 || TIFFReadRawStrip(tif.get(), 0, coded.data(), tmsize_t(size)) != tmsize_t(size))
        Fail("TIFFReadRawStrip");
    return coded;
}
