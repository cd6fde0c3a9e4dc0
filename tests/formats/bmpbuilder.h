/*
 * Builds BMP files in memory from a BmpSpec, so reader tests can set every header field, including
 * sizes and values a writer would never produce. BuildBmp first lays down the info header and any
 * bit-field masks. It then adds the 14-byte file header, whose size and offset fields it derives
 * from the header, colour-table and data lengths, and finally appends the raw table and pixel
 * bytes.
 */
#pragma once
// Builds BMP files byte by byte for the reader tests.
#include <cstddef>
#include <cstdint>
#include <vector>

// The defaults describe a 1 x 1, 24-bit, uncompressed file with a 40-byte header at 3780 pixels
// per metre.
struct BmpSpec {
    // A cbFix of 12 selects the short layout with 16-bit width and height; any other value uses
    // the long layout, cut or zero-padded to cbFix bytes.
    uint32_t cbFix = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bpp = 24;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    int32_t xppm = 3780;
    int32_t yppm = 3780;
    std::vector<uint32_t> masks{};      // bit fields: inside headers of 52 bytes and more, else after the header
    std::vector<uint8_t> colourTable{}; // raw bytes, as stored
    std::vector<uint8_t> data{};        // pixel bytes, as stored
};

// Appends the low bytes of value, least significant first; Put(v, 0x1234, 1) adds only 0x34.
inline void Put(std::vector<uint8_t> &v, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        v.push_back(uint8_t(value >> (8 * i)));
}

inline std::vector<uint8_t> BuildBmp(const BmpSpec &s)
{
    std::vector<uint8_t> info;
    Put(info, s.cbFix, 4);
    if (s.cbFix == 12) {
        Put(info, uint32_t(s.width), 2);
        Put(info, uint32_t(s.height), 2);
        Put(info, s.planes, 2);
        Put(info, s.bpp, 2);
    } else {
        Put(info, uint32_t(s.width), 4);
        Put(info, uint32_t(s.height), 4);
        Put(info, s.planes, 2);
        Put(info, s.bpp, 2);
        Put(info, s.compression, 4);
        // The image-size field is the data length as given, not a size computed from the
        // dimensions.
        Put(info, uint32_t(s.data.size()), 4);
        Put(info, uint32_t(s.xppm), 4);
        Put(info, uint32_t(s.yppm), 4);
        Put(info, s.clrUsed, 4);
        Put(info, 0, 4);
        info.resize(s.cbFix, 0); // shorter headers cut, longer ones zero-padded
        // Masks overwrite header bytes from offset 40 on, one every 4 bytes, for as long as they
        // fit: a cbFix of 52 holds three (bytes 40 to 51).
        if (s.cbFix >= 52) {
            for (std::size_t i = 0; i < s.masks.size() && 40 + 4 * i + 4 <= s.cbFix; ++i)
                for (int b = 0; b < 4; ++b)
                    info[40 + 4 * i + std::size_t(b)] = uint8_t(s.masks[i] >> (8 * b));
        } else {
            for (uint32_t m : s.masks)
                Put(info, m, 4);
        }
    }
    // The pixel offset counts the 14 file-header bytes, the header and the table; with a 40-byte
    // header and no table it is 54.
    const uint32_t offset = 14 + uint32_t(info.size() + s.colourTable.size());
    std::vector<uint8_t> file = {'B', 'M'};
    Put(file, offset + uint32_t(s.data.size()), 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.colourTable.begin(), s.colourTable.end());
    file.insert(file.end(), s.data.begin(), s.data.end());
    return file;
}
