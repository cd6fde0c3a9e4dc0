#pragma once
// libtiff over Borvane's streams, with libtiff's own messages silenced, and
// the guarded field reads that report a failed call by its name.
#include "formats/tiff/tiffgraphic.h"
#include "image/stream.h"

#include <tiffio.h>

#include <memory>
#include <string>

struct TiffCloser {
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens libtiff for reading on the bytes of stream, whose position 0 is the
// first byte of the TIFF file. The stream stays the caller's and must outlive
// the handle. No single allocation of libtiff may exceed the image memory
// limit. Raises ETiffError "ETiffError TIFFOpen".
TiffHandle OpenTiff(TMemoryStream &stream);

// "ETiffError " + text.
[[noreturn]] void RaiseTiffError(const std::string &text);

// One-value fields; raise "ETiffError TIFFGetField: Tag = <tag>" when the
// directory has no such field.
uint16_t GetField16(TIFF *tif, uint32_t tag);
uint32_t GetField32(TIFF *tif, uint32_t tag);
// The same, answering fallback instead of raising.
uint16_t GetField16Or(TIFF *tif, uint32_t tag, uint16_t fallback);
// Three-array fields (ColorMap); raise "ETiffError TIFFGetField3: Tag = <tag>".
void GetField3(TIFF *tif, uint32_t tag, uint16_t **a, uint16_t **b, uint16_t **c);
