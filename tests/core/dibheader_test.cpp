// The DIB header as every reader of BMP files and packed DIBs expects it:
// each field at its Windows offset, least significant byte first.
#include <gtest/gtest.h>

#include <array>

#include "platform/core/dibheader.h"

namespace {

TEST(DibHeader, PutsEachFieldAtItsOffsetLittleEndian)
{
    TBitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = 0x01020304;
    h.biHeight = -2; // top-down rows: two's complement
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = 0x0A0B0C0D;
    h.biSizeImage = 0x11223344;
    h.biXPelsPerMeter = 3937;
    h.biYPelsPerMeter = 0x7FFFFFFF;
    h.biClrUsed = 256;
    h.biClrImportant = 0xFFFFFFFE;
    std::array<uint8_t, kDibHeaderSize> out;
    out.fill(0xEE);
    PutDibHeader(out.data(), h);
    const std::array<uint8_t, 40> expected = {
        40,   0,    0,    0,    // size
        0x04, 0x03, 0x02, 0x01, // width
        0xFE, 0xFF, 0xFF, 0xFF, // height
        1,    0,                // planes
        24,   0,                // bit count
        0x0D, 0x0C, 0x0B, 0x0A, // compression
        0x44, 0x33, 0x22, 0x11, // image size
        0x61, 0x0F, 0,    0,    // x pixels per metre (3937)
        0xFF, 0xFF, 0xFF, 0x7F, // y pixels per metre
        0,    1,    0,    0,    // colours used
        0xFE, 0xFF, 0xFF, 0xFF, // colours important
    };
    EXPECT_EQ(out, expected);
}

TEST(DibHeader, RowsArePaddedToFourBytes)
{
    struct Case {
        int64_t width;
        int bits;
        int64_t bytes;
    } cases[] = {
        {1, 1, 4},   {32, 1, 4},   {33, 1, 8},  {1, 4, 4},   {8, 4, 4},     {9, 4, 8},
        {3, 8, 4},   {4, 8, 4},    {5, 8, 8},   {1, 24, 4},  {4, 24, 12},   {5, 24, 16},
        // As wide as a header can state: no overflow of the 64-bit sum.
        {0x7FFFFFFF, 24, 6442450944},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DibRowBytes(c.width, c.bits), c.bytes) << c.width << " pixels of " << c.bits << " bits";
}

} // namespace
