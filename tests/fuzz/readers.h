#pragma once
// What every reader must do with arbitrary bytes, one function a reader, shared
// by the fuzz targets (fuzz_reader.cpp) and by the test that replays the
// committed corpora (corpus_replay_test.cpp). Each either finds the input
// refused with one of Borvane's exceptions or checks what was read, aborts on
// a broken promise (the sanitizers watch the rest), and answers whether an
// image was read.
#include "formats/dcxgraphic.h"
#include "formats/gbmglue.h"
#include "formats/bitmapgraphic.h"
#include "formats/icongraphic.h"
#include "formats/metafile/metafilegraphic.h"
#include "formats/pcxgraphic.h"
#include "formats/tgagraphic.h"
#include "tests/fuzz/codec_input.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace fuzz {

// Whatever the BMP reader reads (the codec frame, its glue, and our reader of
// platform bitmaps for the variants the frame refuses) must survive a write
// and a second read unchanged.
inline bool ReadBmp(const uint8_t *data, size_t size)
{
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TBitmapGraphic g;
    try {
        g.LoadImageFromStream(in, 1);
    } catch (const Exception &) {
        return false;
    }
    if (g.Empty())
        std::abort(); // a successful read always leaves an image
    TMemoryStream out;
    g.SaveToStream(out);
    out.SetPosition(0);
    TBitmapGraphic back;
    back.LoadImageFromStream(out, 1);
    if (back.Width() != g.Width() || back.Height() != g.Height() || back.ImageSize() != g.ImageSize()
        || std::memcmp(back.Bits(), g.Bits(), g.ImageSize()) != 0)
        std::abort();
    return true;
}

// The codec frame's BMP reader alone, which runs many more inputs per second
// than ReadBmp. The first byte picks the options so "invb" and the 1-bit
// exchange are exercised too.
inline bool ReadGbm(const uint8_t *data, size_t size)
{
    if (size < 1)
        return false;
    static const char *const options[] = {"inv", "", "inv,invb", "invb"};
    const char *opt = options[data[0] & 3];
    TMemoryStream in{std::vector<uint8_t>(data + 1, data + size)};
    TDibGraphic g;
    try {
        GbmReadGraphic(in, g, "File.bmp", opt);
    } catch (const Exception &) {
        return false;
    }
    return !g.Empty();
}

// Whatever the icon reader reads must be a true-colour image that survives
// being written as an icon and read again.
inline bool ReadIco(const uint8_t *data, size_t size)
{
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TIconGraphic g;
    try {
        g.LoadImageFromStream(in, 1);
    } catch (const Exception &) {
        return false;
    }
    if (g.Empty() || g.ImageFormat() != ifRgb24 || g.Width() > TIconGraphic::kMaxIconSide)
        std::abort();
    TMemoryStream out;
    g.SaveToStream(out);
    out.SetPosition(0);
    TIconGraphic again;
    again.LoadImageFromStream(out, 1);
    if (again.Width() != TIconGraphic::kIconSize)
        std::abort();
    return true;
}

// Whatever plays must leave a true-colour image within the size cap. The
// reader tells WMF and EMF apart by content, so either seed set reaches both
// players.
inline bool ReadMetafile(const uint8_t *data, size_t size)
{
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TMetaFileGraphic g;
    try {
        g.LoadImageFromStream(in, 1);
    } catch (const Exception &) {
        return false;
    }
    if (g.Empty() || g.ImageFormat() != ifRgb24 || g.Width() > TMetaFileGraphic::kMaxSide)
        std::abort();
    return true;
}

// A PCX or Targa read must leave an image of the header's size.
inline bool ReadPcx(const uint8_t *data, size_t size)
{
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TPcxGraphic g;
    try {
        g.LoadImageFromStream(in, 1);
    } catch (const Exception &) {
        return false;
    }
    const int w = int(data[8] | data[9] << 8) - int(data[4] | data[5] << 8) + 1;
    const int h = int(data[10] | data[11] << 8) - int(data[6] | data[7] << 8) + 1;
    if (g.Empty() || g.Width() != w || g.Height() != h)
        std::abort();
    return true;
}

inline bool ReadTga(const uint8_t *data, size_t size)
{
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TTgaGraphic g;
    try {
        g.LoadFromStream(in);
    } catch (const Exception &) {
        return false;
    }
    if (g.Empty() || g.Width() != int(data[12] | data[13] << 8) || g.Height() != int(data[14] | data[15] << 8))
        std::abort();
    return true;
}

// Counts the pages of a DCX file, reads each of the first few, and checks
// that the page after the last is refused.
inline bool ReadDcx(const uint8_t *data, size_t size)
{
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TDcxGraphic counter;
    int pages = 0;
    try {
        pages = counter.GetImageCount(in);
    } catch (const Exception &) {
        return false;
    }
    bool read = false;
    for (int i = 1; i <= std::min(pages, 4); ++i) {
        in.SetPosition(0);
        TDcxGraphic g;
        try {
            g.LoadImageFromStream(in, i);
        } catch (const Exception &) {
            continue;
        }
        if (g.Empty())
            std::abort();
        read = true;
    }
    in.SetPosition(0);
    TDcxGraphic past;
    try {
        past.LoadImageFromStream(in, pages + 1);
    } catch (const EDcxError &) {
        return read;
    }
    std::abort(); // a page past the last must be refused
}

inline bool ReadTiff(const uint8_t *data, size_t size) { return ReadCodecInput(TFuzzCodec::Tiff, data, size) > 0; }
inline bool ReadPng(const uint8_t *data, size_t size) { return ReadCodecInput(TFuzzCodec::Png, data, size) > 0; }
inline bool ReadJpeg(const uint8_t *data, size_t size) { return ReadCodecInput(TFuzzCodec::Jpeg, data, size) > 0; }

struct TReader {
    const char *name;                                  // fuzz_<name>; seeds in tests/fuzz/corpus/<name>
    bool (*read)(const uint8_t *data, size_t size);    // true when an image was read
    size_t memoryLimit;                                // images small enough to explore, not allocate
    bool mostSeedsRead;                                // the seeds are real files, not mutations
};

inline constexpr size_t kMiB = size_t(1) << 20;

// Every reader. The frame alone (gbm) has no seeds of its own: its inputs
// carry an option byte in front of a BMP file.
inline constexpr TReader kReaders[] = {
    {"bmp", ReadBmp, 64 * kMiB, true},       {"gbm", ReadGbm, 16 * kMiB, false},
    {"ico", ReadIco, 64 * kMiB, true},       {"wmf", ReadMetafile, 64 * kMiB, true},
    {"emf", ReadMetafile, 64 * kMiB, true},  {"pcx", ReadPcx, 16 * kMiB, false},
    {"dcx", ReadDcx, 16 * kMiB, false},      {"tga", ReadTga, 16 * kMiB, false},
    {"tiff", ReadTiff, 64 * kMiB, true},     {"png", ReadPng, 64 * kMiB, true},
    {"jpeg", ReadJpeg, 64 * kMiB, true},
};

inline const TReader *FindReader(std::string_view name)
{
    for (const TReader &r : kReaders)
        if (name == r.name)
            return &r;
    return nullptr;
}

// What every run needs once: the reader's memory limit, and the font database
// of a GUI application for the text of metafiles, as in the program.
inline void SetUpReader(const TReader &reader)
{
    SetImageMemoryLimit(reader.memoryLimit);
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

} // namespace fuzz
