// Plays enhanced metafiles (EMF) record by record.
#include "formats/metafile/metafile.h"
#include "formats/metafile/mfplayer.h"

#include <cmath>

namespace metafile {

namespace {

// Record types of an enhanced metafile.
enum : uint32_t {
    // Values are the record type numbers of the enhanced metafile format; PlayEmf compares each
    // record's first 32-bit word against them. PlayPolyRecord's arithmetic needs each *16 poly
    // type to stay 83 above its 32-bit twin.
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_SETARCDIRECTION = 57,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_FILLRGN = 71,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
};

// A RECTL at byte offset at: left, top, right, bottom, as signed 32-bit values. The corners are
// kept as given, so callers normalise wherever the order matters.
QRectF RectL(const TRecordReader &r, size_t at)
{
    return QRectF(QPointF(r.I32(at), r.I32(at + 4)), QPointF(r.I32(at + 8), r.I32(at + 12)));
}

QPointF PointL(const TRecordReader &r, size_t at) { return QPointF(r.I32(at), r.I32(at + 4)); }

// Points of a poly record: 32-bit pairs, or 16-bit pairs for the *16 records.
// count bounded by the record and by kMaxPoints.
bool Points(const TRecordReader &r, size_t at, uint32_t count, bool small, std::vector<QPointF> &out)
{
    // Each 16-bit pair takes four bytes and each 32-bit pair eight. Capping count at kMaxPoints
    // before multiplying keeps the size test from overflowing and bounds the allocation; for
    // example, 10 small points need 40 bytes from at.
    const size_t each = small ? 4 : 8;
    if (count > uint32_t(kMaxPoints) || !r.Has(at, size_t(count) * each))
        return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t p = at + i * each;
        out[i] = small ? QPointF(r.I16(p), r.I16(p + 2)) : QPointF(r.I32(p), r.I32(p + 4));
    }
    return true;
}

// A region's rectangles (RGNDATA) in device units of the reference device.
QPainterPath RegionPath(const TRecordReader &r, size_t at, size_t size)
{
    QPainterPath path;
    if (!r.Has(at, 32) || size < 32)
        return path;
    // The RGNDATA header is 32 bytes long and holds the rectangle count at offset 8. The
    // rectangles follow it, 16 bytes each, and a count the record cannot hold yields an empty
    // path.
    const uint32_t count = r.U32(at + 8);
    if (count > uint32_t(kMaxPoints) || !r.Has(at + 32, size_t(count) * 16))
        return path;
    for (uint32_t i = 0; i < count; ++i)
        path.addRect(RectL(r, at + 32 + i * 16).normalized());
    return path.simplified();
}

QImage RecordDib(const TRecordReader &r, size_t offHeader, size_t offBitsField)
{
    // offHeader names a pair of 32-bit fields holding the offset and byte size of the bitmap
    // header, and offBitsField names the pair for the pixel bits. Both offsets count from the
    // start of the record.
    const uint32_t offBmi = r.U32(offHeader), cbBmi = r.U32(offHeader + 4);
    const uint32_t offBits = r.U32(offBitsField), cbBits = r.U32(offBitsField + 4);
    // A record without a header gives a null image, which callers treat as no bitmap. Bits of size
    // zero are passed as null, so DecodeDib defines the pixels itself.
    if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits))
        return {};
    return DecodeDib(r.Data() + offBmi, cbBmi, cbBits ? r.Data() + offBits : nullptr, cbBits);
}

QString Utf16(const TRecordReader &r, size_t at, uint32_t chars)
{
    // chars is capped before it is doubled, so the size check cannot overflow. Each UTF-16 unit is
    // copied as it stands, so surrogate pairs and embedded NULs are kept.
    if (chars > uint32_t(kMaxTextLength) || !r.Has(at, size_t(chars) * 2))
        return {};
    QString s(qsizetype(chars), Qt::Uninitialized);
    for (uint32_t i = 0; i < chars; ++i)
        s[qsizetype(i)] = QChar(r.U16(at + 2 * i));
    return s;
}

// Each handler plays the records of one group and returns false for a record
// type outside it.

bool PlayPolyRecord(uint32_t type, const TRecordReader &r, TPlayer &player)
{
    switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
        // Every *16 type in this group is numbered above every 32-bit one, so one comparison picks
        // the point width.
        const bool small = type >= EMR_POLYBEZIER16;
        std::vector<QPointF> pts;
        // Layout: type, size and a 16-byte bounds rectangle, then the point count at 24 and the
        // points at 28. A count the record cannot hold drops the drawing, but the record still
        // counts as handled.
        if (!Points(r, 28, r.U32(24), small, pts))
            return true;
        // The 16-bit records lie 83 numbers after their 32-bit twins.
        switch (small ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type) {
        case EMR_POLYBEZIER: player.PolyBezier(pts); break;
        case EMR_POLYGON: player.Polygon(pts); break;
        case EMR_POLYLINE: player.Polyline(pts); break;
        case EMR_POLYBEZIERTO: player.PolyBezier(pts, true); break;
        case EMR_POLYLINETO: player.Polyline(pts, true); break;
        }
        return true;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        const bool small = type >= EMR_POLYPOLYLINE16;
        // Layout: the polygon count at 24 and the total point count at 28, then one 32-bit count
        // per polygon from 32, then all the points back to back.
        const uint32_t n = r.U32(24), total = r.U32(28);
        std::vector<QPointF> pts;
        if (n > uint32_t(kMaxPoints) || !r.Has(32, size_t(n) * 4))
            return true;
        if (!Points(r, 32 + size_t(n) * 4, total, small, pts))
            return true;
        std::vector<std::vector<QPointF>> polys;
        size_t k = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t c = r.U32(32 + i * 4);
            // k never exceeds total, so total - k cannot wrap. A polygon count that overruns the
            // remaining points ends the list; for example, counts 3 and 4 with a total of 6 keep
            // only the first polygon.
            if (c > total - k)
                break;
            polys.emplace_back(pts.begin() + ptrdiff_t(k), pts.begin() + ptrdiff_t(k + c));
            k += c;
        }
        // The polygons go to the player together, so the fill rule sees where they overlap.
        // Polylines are drawn one by one and are never joined.
        if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16)
            player.PolyPolygon(polys);
        else
            for (const auto &p : polys)
                player.Polyline(p);
        return true;
    }
    default: return false;
    }
}

// Mapping, colours, modes, the world transform and the saved states.
bool PlayStateRecord(uint32_t type, const TRecordReader &r, TPlayer &player)
{
    // Simple fields are written straight into the DC state. Changes that need checks or side
    // effects, such as the map mode, extent scaling, save and restore, go through the player.
    TDcState &dc = player.Dc();
    switch (type) {
    case EMR_SETWINDOWEXTEX: dc.windowExt = QSizeF(r.I32(8), r.I32(12)); return true;
    case EMR_SETWINDOWORGEX: dc.windowOrg = PointL(r, 8); return true;
    case EMR_SETVIEWPORTEXTEX: dc.viewportExt = QSizeF(r.I32(8), r.I32(12)); return true;
    case EMR_SETVIEWPORTORGEX: dc.viewportOrg = PointL(r, 8); return true;
    case EMR_SETMAPMODE: player.SetMapMode(int(r.U32(8))); return true;
    // The value 2 selects the opaque background, the winding fill rule and clockwise arcs
    // respectively; any other value selects the alternative.
    case EMR_SETBKMODE: dc.opaque = r.U32(8) == 2; return true;
    case EMR_SETPOLYFILLMODE: dc.winding = r.U32(8) == 2; return true;
    case EMR_SETTEXTALIGN: dc.textAlign = int(r.U32(8)); return true;
    case EMR_SETTEXTCOLOR: dc.textColour = TPlayer::Colour(r.U32(8)); return true;
    case EMR_SETBKCOLOR: dc.bkColour = TPlayer::Colour(r.U32(8)); return true;
    case EMR_SCALEVIEWPORTEXTEX: player.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); return true;
    case EMR_SCALEWINDOWEXTEX: player.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); return true;
    case EMR_SAVEDC: player.SaveDc(); return true;
    case EMR_RESTOREDC: player.RestoreDc(r.I32(8)); return true;
    case EMR_SETARCDIRECTION: dc.arcClockwise = r.U32(8) == 2; return true;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        // The six floats are eM11, eM12, eM21, eM22, eDx and eDy, which line up with QTransform's
        // m11, m12, m21, m22, dx and dy. Non-finite values already read as zero.
        const QTransform t(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
        // SetWorldTransform has no mode field, so it is played as the set mode. A mode outside 1
        // to 4 leaves the world transform unchanged. With Qt's row vectors, t * world applies t
        // first.
        const uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : r.U32(32);
        switch (mode) {
        case 1: dc.world = QTransform(); break; // MWT_IDENTITY
        case 2: dc.world = t * dc.world; break; // MWT_LEFTMULTIPLY
        case 3: dc.world = dc.world * t; break; // MWT_RIGHTMULTIPLY
        case 4: dc.world = t; break;            // MWT_SET
        }
        return true;
    }
    default: return false;
    }
}

bool PlayClipRecord(uint32_t type, const TRecordReader &r, TPlayer &player)
{
    switch (type) {
    case EMR_OFFSETCLIPRGN: player.OffsetClip(r.I32(8), r.I32(12)); return true;
    case EMR_EXCLUDECLIPRECT: player.ExcludeClip(RectL(r, 8)); return true;
    case EMR_INTERSECTCLIPRECT: player.IntersectClip(RectL(r, 8)); return true;
    case EMR_SELECTCLIPPATH: player.SelectClipPath(int(r.U32(8))); return true;
    case EMR_EXTSELECTCLIPRGN: {
        const uint32_t cb = r.U32(8), mode = r.U32(12);
        // A zero-sized region only has an effect with the copy mode (5), which turns clipping off;
        // SetClip ignores it for the other modes.
        if (cb == 0) {
            player.SetClip(nullptr, int(mode));
            return true;
        }
        const QPainterPath region = RegionPath(r, 16, cb);
        // Region rectangles are in device units of the reference device.
        const QTransform frame = player.Frame();
        const QPainterPath target = frame.map(region);
        player.SetClip(&target, int(mode));
        return true;
    }
    default: return false;
    }
}

// Pens, brushes and fonts: made into the slot the record names, selected, deleted.
bool PlayObjectRecord(uint32_t type, const TRecordReader &r, TPlayer &player)
{
    switch (type) {
    // The index is passed on unchanged; a set high bit marks a stock object, which the player
    // decodes.
    case EMR_SELECTOBJECT: player.SelectObject(r.U32(8)); return true;
    case EMR_DELETEOBJECT: player.DeleteObject(r.U32(8)); return true;
    case EMR_CREATEPEN: {
        TGdiObject pen;
        pen.kind = TGdiObject::Pen;
        // Layout: the slot index at 8, then the LOGPEN style at 12, the x part of its width at 16
        // and its colour at 24.
        pen.penStyle = int(r.U32(12));
        pen.penWidth = r.I32(16);
        pen.colour = TPlayer::Colour(r.U32(24));
        player.AddObject(pen, int(r.U32(8)));
        return true;
    }
    case EMR_EXTCREATEPEN: {
        TGdiObject pen;
        pen.kind = TGdiObject::Pen;
        // The slot is at 8, and the pattern bitmap's offsets and sizes fill 12 to 24. The
        // EXTLOGPEN follows at 28 with style, width, brush style and colour.
        pen.penStyle = int(r.U32(28));
        pen.penWidth = r.U32(32);
        pen.brushStyle = int(r.U32(36));
        pen.colour = TPlayer::Colour(r.U32(40));
        if (pen.brushStyle == 1)
            pen.penStyle = 5; // a null brush draws nothing
        player.AddObject(pen, int(r.U32(8)));
        return true;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        TGdiObject brush;
        brush.kind = TGdiObject::Brush;
        brush.brushStyle = int(r.U32(12));
        brush.colour = TPlayer::Colour(r.U32(16));
        brush.hatch = int(r.U32(20));
        player.AddObject(brush, int(r.U32(8)));
        return true;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        TGdiObject brush;
        brush.kind = TGdiObject::Brush;
        // Style 3 matches none of MakeBrush's named cases, so the player fills with the pattern
        // image, or with the colour when the DIB does not decode. In both record types the header
        // and bits offset pairs sit at 16 and 24.
        brush.brushStyle = 3;
        brush.pattern = RecordDib(r, 16, 24);
        player.AddObject(brush, int(r.U32(8)));
        return true;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        TGdiObject font;
        font.kind = TGdiObject::Font;
        font.fontHeight = r.I32(12);
        font.escapement = r.I32(20);
        font.weight = r.I32(28);
        // LOGFONTW starts at 12. Its one-byte italic, underline, strike-out and charset fields are
        // read only when the record reaches them, and missing ones count as off or zero.
        font.italic = r.Size() > 32 && r.Data()[32];
        font.underline = r.Size() > 33 && r.Data()[33];
        font.strikeOut = r.Size() > 34 && r.Data()[34];
        font.charset = r.Size() > 35 ? r.Data()[35] : 0;
        // The face name is 32 UTF-16 units at 40 and ends at its first NUL. A record too short to
        // hold all 32 units gives an empty face, which TextOut replaces with Sans.
        QString face = Utf16(r, 40, 32);
        font.face = face.left(face.indexOf(QChar(0)) >= 0 ? face.indexOf(QChar(0)) : face.size());
        player.AddObject(font, int(r.U32(8)));
        return true;
    }
    default: return false;
    }
}

// Lines, shapes, paths and filled regions.
bool PlayShapeRecord(uint32_t type, const TRecordReader &r, TPlayer &player)
{
    switch (type) {
    case EMR_MOVETOEX: player.MoveTo(PointL(r, 8)); return true;
    case EMR_LINETO: player.LineTo(PointL(r, 8)); return true;
    case EMR_ELLIPSE: player.Ellipse(RectL(r, 8)); return true;
    case EMR_RECTANGLE: player.Rectangle(RectL(r, 8)); return true;
    case EMR_ROUNDRECT: player.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28))); return true;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO:
        // Layout: the bounding box at 8, the start radial point at 24 and the end point at 32.
        // Kind 0 draws only the curve, 1 closes it with a chord and 2 closes it through the
        // centre; only ArcTo moves the current point.
        player.ArcShape(RectL(r, 8), PointL(r, 24), PointL(r, 32),
                        type == EMR_CHORD ? 1
                        : type == EMR_PIE ? 2
                                          : 0,
                        type == EMR_ARCTO);
        return true;
    case EMR_BEGINPATH: player.BeginPath(); return true;
    case EMR_ENDPATH: player.EndPath(); return true;
    case EMR_CLOSEFIGURE: player.CloseFigure(); return true;
    // FillPath takes stroke first and fill second, so FillPath fills without an outline and
    // StrokePath outlines without filling.
    case EMR_FILLPATH: player.FillPath(false, true); return true;
    case EMR_STROKEANDFILLPATH: player.FillPath(true, true); return true;
    case EMR_STROKEPATH: player.FillPath(true, false); return true;
    case EMR_ABORTPATH: player.AbortPath(); return true;
    case EMR_FILLRGN: {
        // Region size, brush index (the selected brush fills), region.
        const uint32_t cb = r.U32(24);
        // The size field at 24 bounds the region read from 32. Its rectangles are in
        // reference-device pixels, and Frame() carries them onto the image.
        const QPainterPath region = RegionPath(r, 32, cb);
        player.FillRegion(player.Frame().map(region), player.Dc().brush);
        return true;
    }
    default: return false;
    }
}

bool PlayBitmapRecord(uint32_t type, const TRecordReader &r, TPlayer &player)
{
    switch (type) {
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
        // Layout: the destination x, y, width and height at 24 to 36, the raster operation at 40,
        // the source origin at 44 and 48, and the bitmap offset pairs at 84 and 92. StretchBlt
        // adds the source width and height at 100 and 104.
        const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
        const uint32_t rop = r.U32(40);
        const QImage image = RecordDib(r, 84, 92);
        // A blit without a source bitmap only applies a pattern or a constant colour, which
        // PatternFill draws for the operations it knows.
        if (image.isNull()) {
            player.PatternFill(dest, rop);
            return true;
        }
        const QRectF src(r.I32(44), r.I32(48), type == EMR_STRETCHBLT ? r.I32(100) : dest.width(),
                         type == EMR_STRETCHBLT ? r.I32(104) : dest.height());
        player.Image(dest, image, src, rop);
        return true;
    }
    case EMR_SETDIBITSTODEVICE: {
        const QImage image = RecordDib(r, 48, 56);
        const QRectF dest(r.I32(24), r.I32(28), r.I32(40), r.I32(44));
        // The destination size is the source size, read from 40 and 44, so the bitmap is drawn
        // unscaled as a plain copy.
        player.Image(dest, image, QRectF(r.I32(32), r.I32(36), dest.width(), dest.height()), 0xCC0020);
        return true;
    }
    case EMR_STRETCHDIBITS: {
        const QRectF dest(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
        const QRectF src(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
        const QImage image = RecordDib(r, 48, 56);
        // Source rectangles count rows from the bottom of the DIB.
        QRectF s = src;
        // Example: for a 100-row DIB, a source top of 10 and a height of 20 take rows 70 to 90
        // counted from the top, as QImage counts them.
        if (!image.isNull())
            s.moveTop(image.height() - src.top() - src.height());
        player.Image(dest, image, s, r.U32(68));
        return true;
    }
    default: return false;
    }
}

bool PlayTextRecord(uint32_t type, const TRecordReader &r, TPlayer &player)
{
    if (type != EMR_EXTTEXTOUTA && type != EMR_EXTTEXTOUTW)
        return false;
    // Bounds, the graphics mode and two scale floats come first. EMRTEXT holds the reference
    // point, character count, string offset, options, the opaque/clip rectangle and the offset of
    // the per-character advances.
    const size_t t = 36; // EMRTEXT
    const QPointF at = PointL(r, t);
    const uint32_t chars = r.U32(t + 8), offString = r.U32(t + 12), options = r.U32(t + 16);
    const QRectF rect = RectL(r, t + 20);
    const uint32_t offDx = r.U32(t + 36);
    QString text;
    if (type == EMR_EXTTEXTOUTW) {
        text = Utf16(r, offString, chars);
    } else if (chars <= uint32_t(kMaxTextLength) && r.Has(offString, chars)) {
        text = QString::fromLatin1(reinterpret_cast<const char *>(r.Data() + offString), qsizetype(chars));
    }
    std::vector<double> dx;
    // Advances are used only when the record holds one for every character; otherwise TextOut
    // measures the string with the font.
    if (offDx && chars <= uint32_t(kMaxTextLength) && r.Has(offDx, size_t(chars) * 4)) {
        for (uint32_t i = 0; i < chars; ++i)
            dx.push_back(r.I32(offDx + 4 * i));
    }
    // Option 0x2 fills the rectangle with the background colour and 0x4 clips the text to it. The
    // rectangle is passed on if either option is set.
    const bool opaque = options & 0x2, clip = options & 0x4;
    player.TextOut(at, text, dx, opaque || clip ? &rect : nullptr, clip);
    return true;
}

using TRecordHandler = bool (*)(uint32_t type, const TRecordReader &r, TPlayer &player);
// Handlers are tried in this order until one claims the type. Their case lists do not overlap, so
// the order only changes how many calls come before the match.
constexpr TRecordHandler kHandlers[] = {PlayPolyRecord,   PlayStateRecord,  PlayClipRecord, PlayObjectRecord,
                                        PlayShapeRecord,  PlayBitmapRecord, PlayTextRecord};

} // namespace

void PlayEmf(const uint8_t *data, size_t size, TPlayer &player)
{
    TRecordReader file(data, size);
    // The header's 16-bit handle count at 48 sizes the object table. AddObject grows the table
    // later if a record names a higher slot.
    const uint32_t handles = file.U16(48);
    player.SetObjectSlots(int(handles));
    size_t pos = 0;
    // pos + 8 leaves room for the type and size words, and length > size - pos is written this way
    // so the test cannot overflow.
    while (pos + 8 <= size) {
        const uint32_t type = file.U32(pos), length = file.U32(pos + 4);
        if (length < 8 || length % 4 != 0 || length > size - pos)
            break; // a record that lies about its size ends the picture
        const TRecordReader r(data + pos, length);
        pos += length;
        // The end-of-file record stops play even when more bytes follow it.
        if (type == EMR_EOF)
            return;
        // Records no handler takes have no visible effect here and are skipped.
        for (TRecordHandler play : kHandlers)
            if (play(type, r, player))
                break;
    }
}

} // namespace metafile
