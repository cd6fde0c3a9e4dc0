/*
 * Implements the image object's life cycle, its pixel access and its frames. NewImage checks the
 * size and fills the DIB header and colour table. It then allocates the zeroed block and binds the
 * pixel reader and writer for the depth. Only after that does it copy the palette and build the
 * nearest-colour converter. FreeImage releases the pixels, header, painter and converter, and it
 * is also the path taken on failure. Assign copies another image and TakeImage moves its block.
 * LoadFromStream fills frames_ with new objects of this class, and ShowFrame copies one of them
 * into this object.
 */
#include "image/dibgraphic.h"

#include "image/pixels.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

const char *const kNoPalette = "The image does not have a palette";
const char *const kCreateFailed = "CreateDibSection failed";

// Fills the one %s of format with arg in a 256-byte buffer; snprintf cuts a longer result.
std::string FormatMessage(const char *format, const char *arg)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, arg);
    return buffer;
}

std::string FrameMissing(int n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Frame %d does not exist", n);
    return buffer;
}

// One reader and one writer per bit depth, chosen once in NewImage, so pixel
// access makes no per-pixel format test.
template <int Bits> uint32_t ReadPixel(const uint8_t *row, int x) { return pixels::Px<Bits>::Get(row, x); }
// Each pair gets a row pointer from ScanLine, so only x reaches them.
template <int Bits> void WritePixel(uint8_t *row, int x, uint32_t v) { pixels::Px<Bits>::Set(row, x, v); }

} // namespace

// The pixel block: zero-filled, 16-byte aligned. calloc lets large blocks come
// straight from the system as zero pages, so a new A4 page costs no memset.
// Those pages are asked for as 2 MB pages where the system offers them: a
// 24-bit A4 page is 6400 faults of 4 KB pages, each taken when a codec or a
// transform first writes there, but a dozen of 2 MB ones.
struct TDibGraphic::AlignedBlock {
    // raw is what calloc returned and what the destructor frees; aligned is raw rounded up to a
    // multiple of 16, at most 15 bytes in, which the 16 extra bytes cover.
    void *raw = nullptr;
    uint8_t *aligned = nullptr;
    explicit AlignedBlock(size_t size)
    {
        raw = std::calloc(size + 16, 1);
        if (!raw)
            throw EVantrelError(kCreateFailed);
        const auto addr = reinterpret_cast<uintptr_t>(raw);
        // Example: raw at 0x1009 gives 0x1010; a raw address already on 16 stays as it is.
        aligned = reinterpret_cast<uint8_t *>((addr + 15) & ~uintptr_t(15));
        AskForLargePages(addr, size + 16);
    }
    static void AskForLargePages(uintptr_t addr, size_t size)
    {
        constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
        // A block under 8 MB, four large pages, gets no advice.
        if (size < 4 * kLargePage)
            return;
        // Only whole large pages inside the block; a refusal costs nothing.
        const uintptr_t first = (addr + kLargePage - 1) & ~(kLargePage - 1);
        // first rounds the start up and last rounds the end down to 2 MB; a block from 3 MB to 12
        // MB gives 4 MB and 12 MB, so 8 MB are advised.
        const uintptr_t last = (addr + size) & ~(kLargePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
    ~AlignedBlock() { std::free(raw); }
};

TDibGraphic::TDibGraphic() = default;

TDibGraphic::~TDibGraphic()
{
    // The frames go before this object's own pixels.
    frames_.clear();
    FreeImage();
}

void TDibGraphic::FreeImage()
{
    // The painter goes before the QImage it paints on, and both go before the block they point
    // into.
    canvas_.reset();
    canvasImage_.reset();
    converter_.reset();
    memory_.reset();
    bits_ = nullptr;
    // Zeroing the header makes Width, Height and ImageSize 0 and clears the colour table.
    std::memset(&info_, 0, sizeof info_);
    bytesPerLine_ = 0;
    readPixel_ = nullptr;
    writePixel_ = nullptr;
}

void TDibGraphic::SetWidth(int) { throw EVantrelError("Dimensions must be change with the NewImage method"); }

void TDibGraphic::SetHeight(int) { throw EVantrelError("Dimensions must be change with the NewImage method"); }

void TDibGraphic::NewImage(int width, int height, TImageFormat format, const TMaxLogPalette *palette, uint16_t xDpi,
                           uint16_t yDpi)
{
    // The old image goes first, so any throw below leaves the object empty.
    FreeImage();
    format_ = format;
    try {
        if (format != ifRgb24 && palette == nullptr)
            palette = &DefaultPalette(format);
        const int bits = ImageFormatBitCount(format);
        // Sizes are checked before anything is allocated: a zero or negative
        // size, a row that does not fit 32 bits, or a block beyond the limit.
        if (width <= 0 || height <= 0)
            throw EVantrelError(kCreateFailed);
        const int64_t stride = DibRowBytes(width, bits);
        // The products are formed in 64 bits, so the size checked here fits biSizeImage and
        // size_t.
        if (stride > INT32_MAX || uint64_t(stride) * uint64_t(height) > ImageMemoryLimit()
            || uint64_t(stride) * uint64_t(height) > UINT32_MAX)
            throw EVantrelError(kCreateFailed);
        const size_t size = size_t(stride) * size_t(height);

        TBitmapInfoHeader &h = info_.bmiHeader;
        h.biSize = 40;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = uint16_t(bits);
        h.biCompression = 0;
        h.biSizeImage = uint32_t(size);
        bytesPerLine_ = int(stride);

        int count = 0;
        if (format != ifRgb24) {
            // At most 256 entries are taken; bmiColors holds them as blue, green, red.
            count = std::min<int>(palette->palNumEntries, 256);
            h.biClrUsed = uint32_t(count);
            for (int i = 0; i < count; ++i) {
                const TPaletteEntry &e = palette->palPalEntry[i];
                info_.bmiColors[i] = {e.peBlue, e.peGreen, e.peRed, 0};
            }
        }
        // A resolution of 0 takes the screen's logical dpi.
        h.biXPelsPerMeter = DotsPerInchToPelsPerMeter(xDpi > 0 ? xDpi : uint16_t(ScreenLogicalDpiX()));
        h.biYPelsPerMeter = DotsPerInchToPelsPerMeter(yDpi > 0 ? yDpi : uint16_t(ScreenLogicalDpiY()));

        memory_ = std::make_unique<AlignedBlock>(size);
        bits_ = memory_->aligned;

        // depth() serves as a template argument, so it yields the bit count as a compile-time
        // constant.
        pixels::WithBits(bits, [this](auto depth) {
            readPixel_ = ReadPixel<depth()>;
            writePixel_ = WritePixel<depth()>;
        });

        // Copy the palette last: the caller may have passed our own LogPalette.
        TMaxLogPalette copy{};
        if (format != ifRgb24) {
            copy.palNumEntries = uint16_t(count);
            // Only count entries are copied; the rest of copy stays zero.
            std::memcpy(copy.palPalEntry, palette->palPalEntry, sizeof(TPaletteEntry) * size_t(count));
        }
        copy.palVersion = 0x0300;
        logPalette_ = copy;
        // The converter is built over the member palette, after it has been set.
        if (format != ifRgb24)
            converter_ = std::make_unique<TRgbToPaletteConverter>(logPalette_);
    } catch (...) {
        FreeImage();
        throw;
    }
}

uint32_t TDibGraphic::GetPixelIndex(int x, int y) const
{
    if (format_ == ifRgb24)
        throw EVantrelError(kNoPalette);
    return readPixel_(ScanLine(y), x);
}

void TDibGraphic::SetPixelIndex(int x, int y, uint32_t index)
{
    if (format_ == ifRgb24)
        throw EVantrelError(kNoPalette);
    writePixel_(ScanLine(y), x, index);
}

uint32_t TDibGraphic::GetPixelRgb(int x, int y) const
{
    // For ifRgb24 the stored value is the colour itself; otherwise it is an index, masked to
    // 0..255, into logPalette_.
    const uint32_t v = readPixel_(ScanLine(y), x);
    if (format_ == ifRgb24)
        return v;
    const TPaletteEntry &e = logPalette_.palPalEntry[v & 0xFF];
    return Rgb(e.peRed, e.peGreen, e.peBlue);
}

void TDibGraphic::SetPixelRgb(int x, int y, uint32_t rgb)
{
    if (format_ == ifRgb24)
        writePixel_(ScanLine(y), x, rgb);
    else
        writePixel_(ScanLine(y), x, uint32_t(converter_->NearestIndex(rgb)));
}

QImage TDibGraphic::MemoryView()
{
    if (Empty())
        return {};
    QImage::Format qf;
    // Only 1, 8 and 24 bits have a matching QImage format; every other depth gives a null image.
    switch (info_.bmiHeader.biBitCount) {
    case 1: qf = QImage::Format_Mono; break;
    case 8: qf = QImage::Format_Indexed8; break;
    case 24: qf = QImage::Format_BGR888; break;
    default: return {};
    }
    // The QImage wraps bits_ without owning it and holds only as long as the block does: until
    // FreeImage, NewImage or TakeImage.
    QImage view(bits_, Width(), Height(), bytesPerLine_, qf);
    if (qf != QImage::Format_BGR888) {
        // The table has 2 to the power of the depth entries: 2 for 1 bit, 256 for 8 bits.
        view.setColorTable(ColourTable(logPalette_, qsizetype(1) << info_.bmiHeader.biBitCount));
    }
    return view;
}

QPainter *TDibGraphic::Canvas()
{
    if (Empty() || format_ != ifRgb24)
        return nullptr;
    if (!canvas_) {
        canvasImage_ = std::make_unique<QImage>(bits_, Width(), Height(), bytesPerLine_, QImage::Format_BGR888);
        canvas_ = std::make_unique<QPainter>(canvasImage_.get());
        // Row 0 of the device is the bottom row of the picture.
        canvas_->setTransform(QTransform(1, 0, 0, -1, 0, Height()));
    }
    return canvas_.get();
}

void TDibGraphic::Assign(const TDibGraphic *source)
{
    // Assigning to itself would free its own pixels before copying them.
    if (source == this)
        return;
    FreeImage();
    if (!source || source->Width() <= 0 || source->Height() <= 0 || source->Empty())
        return;
    NewImage(source->Width(), source->Height(), source->ImageFormat(), &source->LogPalette(), source->XDotsPerInch(),
             source->YDotsPerInch());
    // Set again: NewImage turned a resolution of 0 into the screen's.
    SetXDotsPerInch(source->XDotsPerInch());
    SetYDotsPerInch(source->YDotsPerInch());
    FrameDelay = source->FrameDelay;
    // Both images have the same width and format, so their rows and ImageSize are the same.
    std::memcpy(bits_, source->Bits(), ImageSize());
}

void TDibGraphic::TakeImage(TDibGraphic &source)
{
    if (&source == this)
        return;
    FreeImage();
    // The source's painter draws into the block that moves: it goes first.
    source.canvas_.reset();
    source.canvasImage_.reset();
    // source.memory_ is null after the move, so source.FreeImage below frees no pixels.
    memory_ = std::move(source.memory_);
    bits_ = source.bits_;
    format_ = source.format_;
    info_ = source.info_;
    logPalette_ = source.logPalette_;
    bytesPerLine_ = source.bytesPerLine_;
    readPixel_ = source.readPixel_;
    writePixel_ = source.writePixel_;
    FrameDelay = source.FrameDelay;
    // A new converter is built over this object's palette, and the one in source is released by
    // its FreeImage.
    if (bits_ && format_ != ifRgb24)
        converter_ = std::make_unique<TRgbToPaletteConverter>(logPalette_);
    source.FreeImage();
}

void TDibGraphic::LoadFromStream(TStream &stream)
{
    int count = 1;
    const int64_t start = stream.Position();
    if (LoadAllImages) {
        count = GetImageCount(stream);
        // A single image clears LoadAllImages, and it stays cleared for later loads.
        if (count == 1)
            LoadAllImages = false;
    }
    if (LoadAllImages) {
        for (int i = 1; i <= count; ++i) {
            // Each frame is a new object of this class that reads image i from where the stream
            // started.
            std::unique_ptr<TDibGraphic> frame = GraphicClass()->Create();
            stream.SetPosition(start);
            frame->LoadImageFromStream(stream, i);
            frames_.push_back(std::move(frame));
        }
        // Frame 1 is copied into this object, so the object shows the first image.
        ShowFrame(1);
    } else {
        // Counting moved the position; the single image is read from where
        // the file starts.
        if (start != stream.Position())
            stream.SetPosition(start);
        LoadImageFromStream(stream, ImageIndex);
    }
}

void TDibGraphic::SaveToStream(TStream &) {}

int TDibGraphic::GetImageCount(TStream &) { return 1; }

void TDibGraphic::LoadImageFromStream(TStream &, int) {}

void TDibGraphic::AppendToStream(TStream &)
{
    throw EVantrelError(FormatMessage("The %s format does not support multiple images", ClassName()));
}

void TDibGraphic::LoadFromFile(const QString &fileName)
{
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

void TDibGraphic::SaveToFile(const QString &fileName)
{
    TFileStream stream(fileName, TFileStream::fmCreate);
    SaveToStream(stream);
}

TDibGraphic &TDibGraphic::GetFrame(int n)
{
    // n is 1-based; frames_ holds frame n at n - 1.
    if (n < 1 || n > FrameCount())
        throw EVantrelError(FrameMissing(n));
    return *frames_[size_t(n - 1)];
}

void TDibGraphic::ShowFrame(int n)
{
    // Asking for the frame already shown does nothing, not even OnChange.
    if (n == currentFrame_)
        return;
    if (n < 1 || n > FrameCount())
        throw EVantrelError(FrameMissing(n));
    Assign(frames_[size_t(n - 1)].get());
    Changed();
    // Pending events, such as repaints, run between frames only when an application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // This is set only after Assign succeeds, so a throw keeps the earlier frame number.
    currentFrame_ = n;
}

void TDibGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}
