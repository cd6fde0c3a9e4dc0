#include "formats/dcxgraphic.h"

#include "image/registry.h"
#include "platform/core/littleendian.h"

namespace {

constexpr uint32_t kDcxMagic = 987654321;
const char *const kBadHeader = "The DCX file header is not valid";

// One 32-bit little-endian table entry; false when it cannot be read whole.
bool ReadEntry(TStream &stream, uint32_t &value)
{
    uint8_t b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    value = GetLE32(b);
    return true;
}

// The magic number; a stream too short for it raises the stream read error.
void CheckMagic(TStream &stream)
{
    uint8_t b[4];
    stream.ReadBuffer(b, 4);
    if (GetLE32(b) != kDcxMagic)
        throw EDcxError(kBadHeader);
}

} // namespace

int TDcxGraphic::GetImageCount(TStream &stream)
{
    CheckMagic(stream);
    int count = 0;
    for (;;) {
        uint32_t offset = 0;
        if (!ReadEntry(stream, offset))
            throw EDcxError(kBadHeader);
        if (offset == 0)
            return count;
        ++count;
    }
}

void TDcxGraphic::LoadImageFromStream(TStream &stream, int imageIndex)
{
    const int64_t base = stream.Position();
    CheckMagic(stream);
    if (imageIndex < 1)
        throw EDcxError(kBadHeader);
    uint32_t offset = 0;
    for (int i = 0; i < imageIndex; ++i)
        if (!ReadEntry(stream, offset) || offset == 0)
            throw EDcxError(kBadHeader);
    uint32_t next = 0;
    if (!ReadEntry(stream, next))
        throw EDcxError(kBadHeader);
    const int64_t tableEnd = stream.Position() - base;
    const int64_t size = stream.Size() - base;
    const int64_t end = next == 0 ? size : int64_t(next);
    // A page must lie after the entries read so far and inside the stream;
    // checking before the copy keeps a bad table from costing an allocation.
    if (int64_t(offset) < tableEnd || end <= int64_t(offset) || end > size)
        throw EDcxError(kBadHeader);
    TMemoryStream page;
    stream.SetPosition(base + offset);
    if (page.CopyFrom(stream, end - offset) != end - offset)
        throw EDcxError(kBadHeader);
    page.SetPosition(0);
    TPcxGraphic::LoadImageFromStream(page, 1);
}

void RegisterDcxGraphic()
{
    if (!GraphicClassForFile("*.DCX"))
        RegisterGraphicClass("DCX", "DCX file", GraphicClassOf<TDcxGraphic>());
}
