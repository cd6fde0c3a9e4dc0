#pragma once
// Run-length coded DIB pixels (RLE8 and RLE4), shared by the BMP codec and the
// platform bitmap reader, and the read-ahead byte reader the run-length
// decoders of every codec use.
//
// Both decoders read pairs from the stream's position and write the pixel
// memory of a bottom-up DIB (height rows of stride bytes) from its first row
// in memory onward. They never write past the memory: a run, copy or delta
// that would pass its end is cut there. The end of the data ends decoding as an
// end-of-bitmap code would. Every byte of the memory is defined afterwards:
// what the data skips (deltas, early ends of line, a cut-short stream) is zero.
#include "image/stream.h"

#include <cstddef>
#include <cstdint>

// Reads ahead through a 16384-byte buffer for the run-length decoders.
class AheadReader {
public:
    explicit AheadReader(TStream &fd) : fd_(fd) {}
    // The next byte, or -1 when the stream has no more.
    int get()
    {
        if (pos_ == len_) {
            len_ = static_cast<int>(fd_.Read(buf_, sizeof buf_));
            pos_ = 0;
            if (len_ <= 0) {
                len_ = 0;
                return -1;
            }
        }
        return buf_[pos_++];
    }

private:
    TStream &fd_;
    uint8_t buf_[16384];
    int len_ = 0;
    int pos_ = 0;
};

// RLE8: byte pairs (count, value), escapes 0/0 end of line, 0/1 end of
// bitmap, 0/2 delta, 0/n absolute run padded to a word.
void DecodeRle8(TStream &fd, uint8_t *data, size_t stride, int height);
// RLE4: as RLE8 with two pixels per value byte, high nibble first.
void DecodeRle4(TStream &fd, uint8_t *data, size_t stride, int height);
