#include "formats/tiff/tiffindex.h"

#include <algorithm>
#include <array>

namespace {

// FNV-1a over a run of bytes, folded into hash.
uint64_t Fold(uint64_t hash, const uint8_t *bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    return hash;
}

constexpr int64_t kProbe = 1024;

// A hash of the first and last kProbe bytes from the stream's position on;
// the position is left where it was.
uint64_t Fingerprint(TStream &stream, int64_t position, int64_t size)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    const int64_t length = size - position;
    if (auto *memory = dynamic_cast<TMemoryStream *>(&stream)) {
        const uint8_t *start = memory->Memory() + position;
        hash = Fold(hash, start, size_t(std::min(length, kProbe)));
        return Fold(hash, start + std::max<int64_t>(0, length - kProbe), size_t(std::min(length, kProbe)));
    }
    std::array<uint8_t, kProbe> buffer;
    for (const int64_t at : {position, std::max(position, size - kProbe)}) {
        stream.SetPosition(at);
        hash = Fold(hash, buffer.data(), size_t(std::max<int64_t>(0, stream.Read(buffer.data(), kProbe))));
    }
    stream.SetPosition(position);
    return hash;
}

} // namespace

TiffIndex::Key TiffIndex::KeyOf(TStream &stream)
{
    Key key;
    key.stream = &stream;
    key.position = stream.Position();
    key.size = stream.Size();
    if (auto *memory = dynamic_cast<TMemoryStream *>(&stream))
        key.memory = memory->Memory();
    key.fingerprint = Fingerprint(stream, key.position, key.size);
    return key;
}

std::shared_ptr<const TiffIndex> TiffIndex::Build(TStream &stream)
{
    auto index = std::make_shared<TiffIndex>();
    index->key_ = KeyOf(stream);
    // TIFF offsets count from the file's first byte, and libtiff reads from
    // memory: anything else is read from a copy from the position on.
    if (!dynamic_cast<TMemoryStream *>(&stream) || index->key_.position != 0) {
        index->copy_ = std::make_unique<TMemoryStream>();
        index->copy_->CopyFrom(stream, index->key_.size - index->key_.position);
        index->copy_->SetPosition(0);
        stream.SetPosition(index->key_.position);
    }
    index->tif_ = OpenTiff(index->Bytes(stream));
    TIFF *tif = index->tif_.get();
    // libtiff refuses a directory it has met before, so a looping chain ends.
    do
        index->offsets_.push_back(TIFFCurrentDirOffset(tif));
    while (TIFFReadDirectory(tif));
    stream.SetPosition(index->key_.position); // libtiff moved it when it read the stream itself
    return index;
}

bool TiffIndex::Matches(TStream &stream) const { return KeyOf(stream) == key_; }

bool TiffIndex::IsOn(TStream &stream) const { return &stream == key_.stream && stream.Position() == key_.position; }

TMemoryStream &TiffIndex::Bytes(TStream &stream) const
{
    return copy_ ? *copy_ : static_cast<TMemoryStream &>(stream);
}

TIFF *TiffIndex::Open(int imageIndex) const
{
    TIFF *tif = tif_.get();
    // The handle has walked the whole chain, so libtiff knows every
    // directory's number by its offset and the jump costs no walk.
    if (imageIndex >= 1 && imageIndex <= Count() && TIFFSetSubDirectory(tif, offsets_[size_t(imageIndex - 1)]))
        return tif;
    TIFFSetDirectory(tif, tdir_t(imageIndex - 1)); // an index past the end reads what libtiff holds
    return tif;
}
