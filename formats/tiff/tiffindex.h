#pragma once
// The directories of one TIFF file, found in one walk of the directory chain:
// reading image n then jumps straight to its directory instead of walking the
// chain from the first again, and a file that is not already in memory is
// copied into memory once, not once per image.
//
//   auto index = TiffIndex::Build(stream);      // walks the chain once
//   int pages = index->Count();
//   TIFF *tif = index->Open(2);                 // directory 2 is current
//
// An index answers only for the stream it was built on while that stream is
// unchanged (Matches): same object, position, size, and the same bytes at
// its start and end.
#include "formats/tiff/tiffio.h"

#include <cstdint>
#include <memory>
#include <vector>

class TiffIndex {
public:
    // Walks the TIFF that starts at the stream's position. Raises
    // "ETiffError TIFFOpen" when libtiff cannot open it.
    static std::shared_ptr<const TiffIndex> Build(TStream &stream);

    // Whether this index was built on stream as it is now.
    bool Matches(TStream &stream) const;
    // Whether the index was built on this stream at its position, for a
    // caller that knows the stream has not changed since.
    bool IsOn(TStream &stream) const;
    // Number of directories (at least 1).
    int Count() const { return int(offsets_.size()); }
    // libtiff on the file with directory imageIndex (1-based) current, a
    // handle the index keeps open. An index outside 1..Count leaves libtiff
    // where TIFFSetDirectory does. Only while the index matches its stream.
    TIFF *Open(int imageIndex) const;

private:
    struct Key {
        const TStream *stream = nullptr;
        const void *memory = nullptr;
        int64_t position = 0, size = 0;
        uint64_t fingerprint = 0;
        bool operator==(const Key &) const = default;
    };
    static Key KeyOf(TStream &stream);
    TMemoryStream &Bytes(TStream &stream) const;

    Key key_;
    // The file's bytes when the stream is not a memory stream holding the
    // TIFF from position 0; libtiff then reads this copy.
    std::unique_ptr<TMemoryStream> copy_;
    std::vector<uint64_t> offsets_;
    // Open from Build on: it has met every directory of the chain.
    TiffHandle tif_;
};
