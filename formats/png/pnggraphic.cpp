#include "formats/png/pnggraphic.h"

#include "image/registry.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::mutex hookMutex;
TPngWarningHook warningHook;

void Warn(const char *message)
{
    TPngWarningHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = warningHook;
    }
    if (hook)
        hook(message);
}

// Everything libpng's steps read and answer. Plain data only: libpng leaves a
// step by longjmp, which must not skip a destructor.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    TStream *stream = nullptr;
    char message[512] = {};

    // IHDR
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    // requested transformations
    bool sixteen = false, bgr = false, gammaCorrect = false;
    double gamma = 0.5;
    bool useOwnBackground = false;
    png_color_16 ownBackground = {};
    // answers
    bool havePhys = false;
    png_uint_32 xPixelsPerUnit = 0, yPixelsPerUnit = 0;
    int physUnit = 0;
    int passes = 1;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    size_t rowBytes = 0;
    // rows to fill, top first
    png_bytep *rows = nullptr;
    bool wholeImage = false;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message)
{
    try {
        Warn(message ? message : "");
    } catch (...) {
        // a hook that throws must not unwind through libpng
    }
}

// The stream's Read. Reading past the end is an error: a chunk that claims
// more bytes than the file holds would otherwise have libpng read and check
// gigabytes that are not there.
void OnRead(png_structp png, png_bytep data, size_t length)
{
    auto *job = static_cast<PngJob *>(png_get_io_ptr(png));
    int64_t got = -1;
    try {
        got = job->stream->Read(data, int64_t(length));
    } catch (...) {}
    if (got != int64_t(length))
        png_error(png, "Read Error");
}

// ---- the steps run under the guard below

void ReadHeader(PngJob *job)
{
    png_set_sig_bytes(job->png, 8);
    png_read_info(job->png, job->info);
    png_get_IHDR(job->png, job->info, &job->width, &job->height, &job->bitDepth, &job->colorType, &job->interlace,
                 nullptr, nullptr);
}

void SetTransformations(PngJob *job)
{
    png_structp png = job->png;
    png_infop info = job->info;
    if (job->sixteen) {
        png_set_strip_16(png);
        png_set_swap(png);
    }
    if (job->bgr)
        png_set_bgr(png);
    int intent = 0;
    if (!png_get_sRGB(png, info, &intent) && job->bitDepth > 2) {
        double fileGamma = 0;
        job->gamma = png_get_gAMA(png, info, &fileGamma) && fileGamma != 0 ? fileGamma : 0.5;
        png_set_gamma(png, kDisplayGamma, job->gamma);
    }
    png_color_16p fileBackground = nullptr;
    if (png_get_bKGD(png, info, &fileBackground) && !job->useOwnBackground)
        png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    else
        png_set_background(png, &job->ownBackground, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    job->havePhys = png_get_pHYs(png, info, &job->xPixelsPerUnit, &job->yPixelsPerUnit, &job->physUnit) != 0;
    if (job->interlace == PNG_INTERLACE_ADAM7)
        job->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (job->colorType == PNG_COLOR_TYPE_PALETTE && !png_get_PLTE(png, info, &job->palette, &job->paletteCount))
        job->palette = nullptr;
    job->rowBytes = png_get_rowbytes(png, info);
}

void ReadRows(PngJob *job)
{
    if (job->wholeImage) {
        png_read_image(job->png, job->rows);
        return;
    }
    for (int pass = 0; pass < job->passes; ++pass)
        for (png_uint_32 y = 0; y < job->height; ++y)
            png_read_row(job->png, job->rows[y], nullptr);
}

// The one place libpng may jump to: runs a step and answers false when libpng
// reported an error (its text is in job->message).
bool Guarded(PngJob *job, void (*step)(PngJob *))
{
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    step(job);
    return true;
}

void Run(PngJob &job, void (*step)(PngJob *))
{
    if (!Guarded(&job, step))
        throw EPNGError(job.message);
}

struct PngStructs {
    PngJob &job;
    ~PngStructs() { png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr); }
};

uint16_t DpiFromPixelsPerMetre(png_uint_32 ppm)
{
    const double dpi = std::nearbyint(ppm * 0.0254);
    return dpi <= 65535 ? uint16_t(dpi) : 0;
}

} // namespace

void SetPngWarningHook(TPngWarningHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    warningHook = std::move(hook);
}

void TPngGraphic::LoadImageFromStream(TStream &stream, int)
{
    png_byte signature[8] = {};
    if (stream.Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        throw EPNGError("PNG file is not valid or corrupted");

    PngJob job;
    job.stream = &stream;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
    if (!job.png)
        throw EPNGError("png_create_read_struct failed");
    PngStructs structs{job};
    job.info = png_create_info_struct(job.png);
    if (!job.info)
        throw EPNGError("png_create_info_struct failed");
    png_set_read_fn(job.png, &job, OnRead);
    // libpng's own buffers stay within what an image may take: the widest row
    // it may build is 8 bytes a pixel.
    const size_t limit = ImageMemoryLimit();
    png_set_user_limits(job.png, png_uint_32(std::min<size_t>(PNG_UINT_31_MAX, limit / 8)), PNG_UINT_31_MAX);
    // libpng allocates a text, sPLT, pCAL, sCAL or eXIf chunk at the length its
    // header claims before reading it, and a chunk over the limit set here
    // draws only a warning: a 2 GB claim in a tiny file would take 2 GB. Borvane
    // shows none of them, so libpng skips them in small pieces instead (a
    // claim longer than the file then ends at the file's end). What it still
    // allocates (an ICC profile) is held to what the file could hold, with
    // room for compression, and to the image memory limit.
    static const png_byte kUnused[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0eXIf";
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, kUnused, int(sizeof kUnused / 5));
    const int64_t remaining = std::max<int64_t>(0, stream.Size() - stream.Position());
    constexpr size_t kCompressedChunkRoom = size_t(16) << 20;
    png_set_chunk_malloc_max(job.png, std::min(limit, std::max(size_t(remaining), kCompressedChunkRoom)));

    Run(job, ReadHeader);

    TImageFormat format;
    const int type = job.colorType;
    switch (job.bitDepth) {
    case 1:
        if (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_PALETTE)
            throw EPNGError("Invalid color type for bit depth");
        format = ifBlackWhite;
        break;
    case 2:
    case 4:
        if (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_PALETTE)
            throw EPNGError("Invalid color type for bit depth");
        format = type == PNG_COLOR_TYPE_GRAY ? ifGray16 : ifColor16;
        break;
    case 8:
    case 16:
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            format = ifGray256;
        else if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA)
            format = ifRgb24;
        else if (type == PNG_COLOR_TYPE_PALETTE)
            format = ifColor256;
        else
            throw EPNGError("Invalid color type for bit depth");
        break;
    default: throw EPNGError("Invalid bit depth");
    }
    if (job.interlace != PNG_INTERLACE_NONE && job.interlace != PNG_INTERLACE_ADAM7)
        throw EPNGError("Interlace type not valid");

    job.sixteen = job.bitDepth == 16;
    job.bgr = format == ifRgb24;
    job.gamma = Gamma;
    job.useOwnBackground = UseOwnBackground;
    job.ownBackground.red = uint8_t(BackgroundColor >> 16);
    job.ownBackground.green = uint8_t(BackgroundColor >> 8);
    job.ownBackground.blue = uint8_t(BackgroundColor);
    Run(job, SetTransformations);
    if (job.bitDepth > 2)
        Gamma = job.gamma;

    TMaxLogPalette palette{};
    const bool paletted = type == PNG_COLOR_TYPE_PALETTE;
    if (paletted) {
        if (!job.palette || job.paletteCount <= 0)
            throw EPNGError("png_get_PLTE failed");
        // A PLTE longer than the pixels can address adds nothing the image could show.
        const int count = std::min(job.paletteCount, 1 << ImageFormatBitCount(format));
        palette.palVersion = 0x0300;
        palette.palNumEntries = uint16_t(count);
        for (int i = 0; i < count; ++i)
            palette.palPalEntry[i] = {job.palette[i].red, job.palette[i].green, job.palette[i].blue, 0};
    }
    uint16_t xDpi = 0, yDpi = 0;
    if (job.havePhys && job.physUnit == PNG_RESOLUTION_METER) {
        xDpi = DpiFromPixelsPerMetre(job.xPixelsPerUnit);
        yDpi = DpiFromPixelsPerMetre(job.yPixelsPerUnit);
    }
    if (job.width > png_uint_32(INT32_MAX) || job.height > png_uint_32(INT32_MAX))
        throw EVantrelError("CreateDibSection failed");
    const int width = int(job.width), height = int(job.height);
    NewImage(width, height, format, paletted ? &palette : nullptr, xDpi, yDpi);

    std::vector<png_bytep> rows(job.height);
    job.rows = rows.data();
    if (job.bitDepth == 2) {
        // Two-bit pixels have no DIB layout: the whole image is read, then unpacked.
        std::vector<png_byte> buffer(job.rowBytes * job.height);
        for (png_uint_32 y = 0; y < job.height; ++y)
            rows[y] = buffer.data() + y * job.rowBytes;
        job.wholeImage = true;
        Run(job, ReadRows);
        const int scale = format == ifGray16 ? 5 : 1;
        for (int y = 0; y < height; ++y) {
            const png_byte *src = rows[y];
            for (int x = 0; x < width && size_t(x >> 2) < job.rowBytes; ++x)
                SetPixelIndex(x, y, ((src[x >> 2] >> (6 - 2 * (x & 3))) & 3) * scale);
        }
        return;
    }
    if (job.rowBytes > size_t(BytesPerLine()))
        throw EPNGError("PNG row does not fit the image");
    for (int y = 0; y < height; ++y)
        rows[y] = ScanLine(y);
    Run(job, ReadRows);
}

void RegisterPngGraphic()
{
    if (!GraphicClassForFile("*.PNG"))
        RegisterGraphicClass("PNG", "Portable Network Graphic", GraphicClassOf<TPngGraphic>());
}
