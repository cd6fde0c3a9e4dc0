/*
 * Turns a placeable Windows metafile or an enhanced metafile into a white-backed 24-bit image and
 * plays its records onto the image's canvas. The rest of the stream is read into memory, and the
 * format is recognised from its leading bytes. The image size is the picture's physical size at
 * the screen's logical DPI. A frame transform maps the picture's own units onto the image, and a
 * TPlayer built on the canvas with that frame goes to PlayWmf or PlayEmf between a save and a
 * restore of the painter; any other input raises EInvalidGraphic.
 */
#include "formats/metafile/metafilegraphic.h"

#include "formats/metafile/metafile.h"
#include "image/registry.h"
#include "platform/core/littleendian.h"

#include <cmath>
#include <cstring>

namespace {

const char *const kInvalid = "Metafile is not valid";

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"

// Rounds an extent in pixels, giving at least 1, so a zero or NaN extent still makes a one-pixel
// image; for example, 0.4 becomes 1 and 793.7 becomes 794.
int Pixels(double extent)
{
    const double px = std::nearbyint(std::abs(extent));
    if (!(px >= 1))
        return 1;
    if (px > TMetaFileGraphic::kMaxSide)
        throw EInvalidGraphic("Metafile is too large");
    return int(px);
}

} // namespace

void TMetaFileGraphic::LoadImageFromStream(TStream &stream, int)
{
    const int64_t available = stream.Size() - stream.Position();
    if (available < 22 || available > kMaxFileSize)
        throw EInvalidGraphic(kInvalid);
    std::vector<uint8_t> file(static_cast<size_t>(available));
    stream.ReadBuffer(file.data(), available);
    const uint8_t *p = file.data();
    const double dpiX = ScreenLogicalDpiX(), dpiY = ScreenLogicalDpiY();

    if (GetLE32(p) == kPlaceableKey) {
        // Placeable header: key, handle, bounding box, units per inch,
        // reserved, checksum; the metafile follows at 22.
        const double left = int16_t(GetLE16(p + 6)), top = int16_t(GetLE16(p + 8)), right = int16_t(GetLE16(p + 10)),
                     bottom = int16_t(GetLE16(p + 12));
        const int inch = GetLE16(p + 14);
        // Besides the 22-byte placeable header, the 18 bytes of the Windows metafile header must
        // follow it.
        if (inch == 0 || right == left || bottom == top || file.size() < 22 + 18)
            throw EInvalidGraphic(kInvalid);
        // Example: a box from 0 to 1440 at 1440 units per inch on a 96-DPI screen gives 96 pixels.
        const int width = Pixels((right - left) * dpiX / inch), height = Pixels((bottom - top) * dpiY / inch);
        NewImage(width, height, ifRgb24, nullptr, 0, 0);
        std::memset(Bits(), 255, ImageSize());
        // The picture's logical space is the bounding box, mapped onto the image.
        const QTransform frame =
            QTransform::fromTranslate(-std::min(left, right), -std::min(top, bottom))
            * QTransform::fromScale(width / std::abs(right - left), height / std::abs(bottom - top));
        // The device DPI passed is the units per inch, so the fixed mapping modes scale into the
        // box's own units before the frame applies.
        metafile::TPlayer player(*Canvas(), frame, inch, inch);
        metafile::TDcState &dc = player.Dc();
        // Anisotropic mode with the window equal to the viewport makes the initial page transform
        // the identity until the file sets its own.
        dc.mapMode = 8;
        dc.windowOrg = dc.viewportOrg = QPointF(std::min(left, right), std::min(top, bottom));
        dc.windowExt = dc.viewportExt = QSizeF(std::abs(right - left), std::abs(bottom - top));
        Canvas()->save();
        metafile::PlayWmf(p + 22, file.size() - 22, player);
        Canvas()->restore();
        return;
    }

    // The first record must be the header, type 1. Its fields are read up to offset 87, hence the
    // 88-byte minimum.
    if (file.size() >= 88 && GetLE32(p) == 1 && GetLE32(p + 40) == kEmfSignature) {
        // Header: bounds, frame (0.01 mm), signature, ..., reference device
        // size in pixels and in millimetres.
        const double fl = int32_t(GetLE32(p + 24)), ft = int32_t(GetLE32(p + 28));
        const double fr = int32_t(GetLE32(p + 32)), fb = int32_t(GetLE32(p + 36));
        const double devW = int32_t(GetLE32(p + 72)), devH = int32_t(GetLE32(p + 76));
        const double mmW = int32_t(GetLE32(p + 80)), mmH = int32_t(GetLE32(p + 84));
        if (fr <= fl || fb <= ft || devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0)
            throw EInvalidGraphic(kInvalid);
        // The frame is in units of 0.01 mm. For example, 21000 units (210 mm) at 96 DPI give 21000
        // × 96 / 2540 ≈ 793.7, so 794 pixels.
        const int width = Pixels((fr - fl) * dpiX / 2540.0), height = Pixels((fb - ft) * dpiY / 2540.0);
        NewImage(width, height, ifRgb24, nullptr, 0, 0);
        std::memset(Bits(), 255, ImageSize());
        // Reference-device pixels per 0.01 mm, then the frame onto the image.
        const double pxPerHmmX = devW / (mmW * 100.0), pxPerHmmY = devH / (mmH * 100.0);
        const double frameX = fl * pxPerHmmX, frameY = ft * pxPerHmmY;
        const double frameW = (fr - fl) * pxPerHmmX, frameH = (fb - ft) * pxPerHmmY;
        const QTransform frame =
            QTransform::fromTranslate(-frameX, -frameY) * QTransform::fromScale(width / frameW, height / frameH);
        // Records draw in reference-device pixels. The frame rectangle, converted to those pixels,
        // is moved and scaled onto the whole image.
        metafile::TPlayer player(*Canvas(), frame, devW / mmW * 25.4, devH / mmH * 25.4);
        Canvas()->save();
        metafile::PlayEmf(p, file.size(), player);
        Canvas()->restore();
        return;
    }
    throw EInvalidGraphic(kInvalid);
}

void RegisterMetaFileGraphic()
{
    if (!GraphicClassForFile("*.WMF")) {
        RegisterGraphicClass("WMF", "Windows meta file", GraphicClassOf<TMetaFileGraphic>());
        RegisterGraphicClass("EMF", "Enhanced meta file", GraphicClassOf<TMetaFileGraphic>());
    }
}

