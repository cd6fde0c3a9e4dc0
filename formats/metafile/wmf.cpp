// Plays Windows metafiles (WMF) record by record. Arguments of a record are
// 16-bit words, most of them in reverse order (bottom, right, top, left).
#include "formats/metafile/metafile.h"

#include "platform/core/littleendian.h"

namespace metafile {

namespace {

// Record functions of a Windows metafile.
enum : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

// 8-bit text in the code page of a font's character set: Thai (222) as
// Windows code page 874, everything else as code page 1252's Latin-1 part.
QString DecodeAnsi(const uint8_t *bytes, size_t count, int charset)
{
    // Each input byte becomes exactly one UTF-16 code unit, so the string never holds more than
    // count characters.
    QString s;
    s.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        // Only charset 222 remaps, and only bytes 0xA1 to 0xFB, which shift onto a run starting at
        // U+0E01; for example 0xA1 gives U+0E01 and 0xA3 gives U+0E03. Every other byte, and every
        // byte under any other charset, keeps its own value as the code unit.
        if (charset == 222 && b >= 0xA1 && b <= 0xFB)
            s.append(QChar(char16_t(0x0E01 + (b - 0xA1)))); // TIS-620 / code page 874
        else
            s.append(QChar(char16_t(b)));
    }
    return s;
}

// A record's parameter words, counted from the first word after the function.
struct TWords {
    const TRecordReader &r;
    // Offset 6 skips the record's 32-bit size and 16-bit function, so word i sits at byte 6 + 2i;
    // this read is signed, while U() is the unsigned form.
    int16_t operator[](size_t i) const { return r.I16(6 + 2 * i); }
    uint16_t U(size_t i) const { return r.U16(6 + 2 * i); }
    uint32_t U32(size_t i) const { return r.U32(6 + 2 * i); }
    // Counts only whole words after the 6-byte record header; a trailing odd byte is ignored, and
    // a record of 6 bytes or fewer has no words.
    size_t Count() const { return r.Size() > 6 ? (r.Size() - 6) / 2 : 0; }
};

QRectF Box(const TWords &w, size_t first) // bottom, right, top, left
{
    // The words run bottom, right, top, left, so the corners are (left, top) and (right, bottom);
    // for example words {100, 200, 10, 20} give a rectangle from (20, 10) to (200, 100).
    return QRectF(QPointF(w[first + 3], w[first + 2]), QPointF(w[first + 1], w[first]));
}

bool Points(const TWords &w, size_t first, size_t count, std::vector<QPointF> &out)
{
    // Each point takes two words, x then y, so count points from word first need first + 2 * count
    // words; for example 3 points from word 1 need 7 words. The cap keeps that sum far from
    // overflow.
    if (count > size_t(kMaxPoints) || first + 2 * count > w.Count())
        return false;
    // On a false return out is left as it was, because the checks come before the resize.
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = QPointF(w[first + 2 * i], w[first + 2 * i + 1]);
    return true;
}

TGdiObject Brush(int style, uint32_t colour, int hatch)
{
    // Only kind, style, colour and hatch are set; the pattern stays empty and every other field
    // keeps its default.
    TGdiObject b;
    b.kind = TGdiObject::Brush;
    b.brushStyle = style;
    b.colour = TPlayer::Colour(colour);
    b.hatch = hatch;
    return b;
}

// A DIB that fills the rest of a record from byte offset `at`.
QImage TrailingDib(const TRecordReader &r, size_t at)
{
    // At least 40 bytes must follow at, even when the header states 12 bytes, before any header
    // field is read.
    if (!r.Has(at, 40))
        return {};
    const uint8_t *h = r.Data() + at;
    const uint32_t headerSize = GetLE32(h);
    if (headerSize < 12 || !r.Has(at, headerSize))
        return {};
    // The bit count is at offset 10 in a 12-byte header and at offset 14 in longer headers.
    int bits = GetLE16(h + (headerSize == 12 ? 10 : 14));
    uint32_t used = headerSize >= 40 ? GetLE32(h + 32) : 0;
    const uint32_t compression = headerSize >= 40 ? GetLE16(h + 16) : 0;
    // At 8 bits or fewer, the colour table has used entries when used is 1 to 256, and otherwise 1
    // << bits; for example 4 bits with used 0 gives 16. Above 8 bits, only used counts.
    uint64_t table = bits <= 8 ? (used && used <= 256 ? used : (1u << bits)) : used;
    if (compression == 3 && headerSize == 40)
        table += 3; // bit-field masks
    const uint64_t entry = headerSize == 12 ? 3 : 4;
    // A 12-byte header has 3-byte table entries and all others have 4-byte entries; for example a
    // 40-byte header at 8 bits with used 0 gives 40 + 256 * 4 = 1064 bytes.
    const uint64_t headerAndTable = headerSize + table * entry;
    // Header and table must lie inside the record; the min keeps the cast to size_t from
    // truncating a huge 64-bit total, and the second test rejects totals past the record's end.
    if (!r.Has(at, size_t(std::min<uint64_t>(headerAndTable, r.Size()))) || headerAndTable > r.Size() - at)
        return {};
    // All record bytes after the header and table are passed as pixel data.
    return DecodeDib(h, size_t(headerAndTable), h + headerAndTable, r.Size() - at - size_t(headerAndTable));
}

// One record: its function, its bytes (r.Size() is its length) and its words.
struct TWmfRecord {
    uint16_t function;
    // The reader is held by reference, so a record must not outlive the reader it was built from;
    // PlayWmf builds both afresh for each record.
    const TRecordReader &r;
    TWords w;
};

// Each handler plays the records of one group and returns false for a
// function outside it.

// Mapping, colours, modes and the saved states.
bool PlayStateRecord(const TWmfRecord &rec, TPlayer &player)
{
    const TWords &w = rec.w;
    TDcState &dc = player.Dc();
    switch (rec.function) {
    case META_SAVEDC: player.SaveDc(); return true;
    // The signed read lets a negative, relative level reach RestoreDc unchanged.
    case META_RESTOREDC: player.RestoreDc(w[0]); return true;
    case META_SETMAPMODE: player.SetMapMode(w[0]); return true;
    // Only the value 2 makes the background opaque; any other value makes it transparent.
    case META_SETBKMODE: dc.opaque = w[0] == 2; return true;
    case META_SETBKCOLOR: dc.bkColour = TPlayer::Colour(w.U32(0)); return true;
    case META_SETTEXTCOLOR: dc.textColour = TPlayer::Colour(w.U32(0)); return true;
    // Only the value 2 selects winding fill; any other value selects alternate.
    case META_SETPOLYFILLMODE: dc.winding = w[0] == 2; return true;
    case META_SETTEXTALIGN: dc.textAlign = w.U(0); return true;
    // Points and sizes are stored y first, so w[1] is x and w[0] is y; zero or negative extents
    // are stored as given.
    case META_SETWINDOWORG: dc.windowOrg = QPointF(w[1], w[0]); return true;
    case META_SETWINDOWEXT: dc.windowExt = QSizeF(w[1], w[0]); return true;
    case META_SETVIEWPORTORG: dc.viewportOrg = QPointF(w[1], w[0]); return true;
    case META_SETVIEWPORTEXT: dc.viewportExt = QSizeF(w[1], w[0]); return true;
    case META_OFFSETWINDOWORG: dc.windowOrg += QPointF(w[1], w[0]); return true;
    case META_OFFSETVIEWPORTORG: dc.viewportOrg += QPointF(w[1], w[0]); return true;
    // The words run y denominator, y numerator, x denominator, x numerator, so they are passed in
    // reverse.
    case META_SCALEWINDOWEXT: player.ScaleWindowExt(w[3], w[2], w[1], w[0]); return true;
    case META_SCALEVIEWPORTEXT: player.ScaleViewportExt(w[3], w[2], w[1], w[0]); return true;
    default: return false;
    }
}

// Lines, polygons and shapes.
bool PlayShapeRecord(const TWmfRecord &rec, TPlayer &player)
{
    const TWords &w = rec.w;
    std::vector<QPointF> pts;
    switch (rec.function) {
    case META_MOVETO: player.MoveTo(QPointF(w[1], w[0])); return true;
    case META_LINETO: player.LineTo(QPointF(w[1], w[0])); return true;
    case META_POLYLINE:
    case META_POLYGON:
        // Word 0 is the point count and the points start at word 1; a count the record cannot hold
        // draws nothing, yet still returns true so that no other group handles the record.
        if (Points(w, 1, w.U(0), pts)) {
            if (rec.function == META_POLYLINE)
                player.Polyline(pts);
            else
                player.Polygon(pts);
        }
        return true;
    case META_POLYPOLYGON: {
        const size_t n = w.U(0);
        // Word 0 is the polygon count n, words 1 to n are the per-polygon point counts, and the
        // points follow from word 1 + n.
        if (1 + n > w.Count())
            return true;
        std::vector<std::vector<QPointF>> polys;
        // at advances past each polygon's points; for example n = 2 with counts 3 and 4 reads
        // points from word 3, then from word 9, and ends at word 17.
        size_t at = 1 + n;
        for (size_t i = 0; i < n; ++i) {
            // A polygon that runs past the record stops the loop, and the polygons read before it
            // are still drawn.
            if (!Points(w, at, w.U(1 + i), pts))
                break;
            polys.push_back(pts);
            at += 2 * pts.size();
        }
        player.PolyPolygon(polys);
        return true;
    }
    case META_RECTANGLE: player.Rectangle(Box(w, 0)); return true;
    // Corner height is word 0 and corner width is word 1, followed by the box from word 2.
    case META_ROUNDRECT: player.RoundRect(Box(w, 2), QSizeF(w[1], w[0])); return true;
    case META_ELLIPSE: player.Ellipse(Box(w, 0)); return true;
    case META_ARC:
    case META_CHORD:
    case META_PIE:
        // yEnd, xEnd, yStart, xStart, then the box
        player.ArcShape(Box(w, 4), QPointF(w[3], w[2]), QPointF(w[1], w[0]),
                        rec.function == META_CHORD ? 1
                        : rec.function == META_PIE ? 2
                                                   : 0);
        return true;
    default: return false;
    }
}

// Pens, brushes, fonts and the objects kept only for their slot; selected, deleted.
bool PlayObjectRecord(const TWmfRecord &rec, TPlayer &player)
{
    const TRecordReader &r = rec.r;
    const TWords &w = rec.w;
    switch (rec.function) {
    case META_CREATEPENINDIRECT: {
        TGdiObject pen;
        pen.kind = TGdiObject::Pen;
        pen.penStyle = w.U(0);
        // Width is word 1, the x of a point whose y in word 2 is never read; the colour spans
        // words 3 and 4.
        pen.penWidth = w[1];
        pen.colour = TPlayer::Colour(w.U32(3));
        player.AddObject(pen);
        return true;
    }
    // Style is word 0, colour spans words 1 and 2, and hatch is word 3.
    case META_CREATEBRUSHINDIRECT: player.AddObject(Brush(w.U(0), w.U32(1), w.U(3))); return true;
    case META_DIBCREATEPATTERNBRUSH: {
        TGdiObject b = Brush(3, 0, 0);
        // The DIB starts at byte 10, after the record header and two parameter words.
        b.pattern = TrailingDib(r, 10);
        player.AddObject(b);
        return true;
    }
    case META_CREATEFONTINDIRECT: {
        TGdiObject font;
        font.kind = TGdiObject::Font;
        // Height, escapement and weight come from words 0, 2 and 4, and words 1 and 3 are never
        // read.
        font.fontHeight = w[0];
        font.escapement = w[2];
        font.weight = w[4];
        // Byte 16 follows the five parameter words; each flag byte after it is checked separately,
        // so a short record keeps the defaults for whatever it lacks.
        const size_t b = 6 + 10;
        font.italic = r.Has(b, 1) && r.Data()[b];
        font.underline = r.Has(b + 1, 1) && r.Data()[b + 1];
        font.strikeOut = r.Has(b + 2, 1) && r.Data()[b + 2];
        font.charset = r.Has(b + 3, 1) ? r.Data()[b + 3] : 0;
        size_t end = b + 8;
        // The face name starts 8 bytes past b and ends at a NUL, at the record's end, or after 32
        // bytes, whichever comes first.
        while (end < r.Size() && end < b + 8 + 32 && r.Data()[end])
            ++end;
        if (r.Has(b + 8, 0) && end > b + 8)
            font.face = DecodeAnsi(r.Data() + b + 8, end - (b + 8), 0);
        player.AddObject(font);
        return true;
    }
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    // These objects are only placeholders, so that the slots later records select or delete keep
    // the same numbers as in the file.
    case META_CREATEREGION: { // palette, old pattern brush, region: keep the slot taken
        TGdiObject o;
        o.kind = rec.function == META_CREATEPALETTE        ? TGdiObject::Palette
                 : rec.function == META_CREATEPATTERNBRUSH ? TGdiObject::Brush
                                                           : TGdiObject::Region;
        if (rec.function == META_CREATEPATTERNBRUSH)
            o.brushStyle = 0, o.colour = Qt::gray;
        player.AddObject(o);
        return true;
    }
    case META_SELECTOBJECT: player.SelectObject(w.U(0)); return true;
    case META_DELETEOBJECT: player.DeleteObject(w.U(0)); return true;
    default: return false;
    }
}

bool PlayClipRecord(const TWmfRecord &rec, TPlayer &player)
{
    const TWords &w = rec.w;
    switch (rec.function) {
    case META_INTERSECTCLIPRECT: player.IntersectClip(Box(w, 0)); return true;
    case META_EXCLUDECLIPRECT: player.ExcludeClip(Box(w, 0)); return true;
    // Created regions keep no shape, so the record passes no path, with mode 5 (copy).
    case META_SELECTCLIPREGION: player.SetClip(nullptr, 5); return true; // regions are not kept
    case META_OFFSETCLIPRGN: player.OffsetClip(w[1], w[0]); return true;
    default: return false;
    }
}

bool PlayTextRecord(const TWmfRecord &rec, TPlayer &player)
{
    const TRecordReader &r = rec.r;
    const TWords &w = rec.w;
    // Text is decoded in the charset of the font selected when the record plays.
    const int charset = player.Dc().font.charset;
    switch (rec.function) {
    case META_TEXTOUT: { // count, string (padded to words), y, x
        const size_t n = w.U(0);
        // The string is padded to whole words; for example n = 5 takes 3 words, so y is word 4, x
        // is word 5, and the record needs 6 words.
        const size_t words = (n + 1) / 2;
        if (n > size_t(kMaxTextLength) || 1 + words + 2 > w.Count())
            return true;
        const QString text = DecodeAnsi(r.Data() + 8, n, charset);
        player.TextOut(QPointF(w[1 + words + 1], w[1 + words]), text, {}, nullptr, false);
        return true;
    }
    case META_EXTTEXTOUT: { // y, x, count, options, [rect], string, [dx]
        const size_t n = w.U(2);
        const uint16_t options = w.U(3);
        size_t at = 4;
        QRectF rect;
        // Either option bit 0x2 or 0x4 means four rectangle words (left, top, right, bottom)
        // follow the options, and the string starts after them.
        const bool hasRect = options & 0x6;
        if (hasRect) {
            rect = QRectF(QPointF(w[4], w[5]), QPointF(w[6], w[7]));
            at += 4;
        }
        if (n > size_t(kMaxTextLength) || !r.Has(6 + 2 * at, n))
            return true;
        const QString text = DecodeAnsi(r.Data() + 6 + 2 * at, n, charset);
        std::vector<double> dx;
        const size_t dxAt = at + (n + 1) / 2;
        // Spacing is used only when every character has its word; otherwise dx stays empty. For
        // example n = 3 with a rectangle puts the string at word 8 and dx at words 10 to 12, so 13
        // words are needed.
        if (dxAt + n <= w.Count())
            for (size_t i = 0; i < n; ++i)
                dx.push_back(w[dxAt + i]);
        // Option bit 0x4 also clips the text to the rectangle.
        player.TextOut(QPointF(w[1], w[0]), text, dx, hasRect ? &rect : nullptr, options & 0x4);
        return true;
    }
    default: return false;
    }
}

bool PlayBitmapRecord(const TWmfRecord &rec, TPlayer &player)
{
    const TRecordReader &r = rec.r;
    const TWords &w = rec.w;
    switch (rec.function) {
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT: {
        const bool stretch = rec.function == META_DIBSTRETCHBLT;
        const uint32_t rop = w.U32(0);
        // The high byte of the function is the count of fixed parameters;
        // a record of just that size has no bitmap and one reserved word
        // more after the raster operation.
        const bool noBitmap = r.Size() == 2 * (3 + size_t(rec.function >> 8));
        const size_t k = noBitmap ? 3 : 2; // first word after the raster operation
        if (stretch) {
            // Four words give destination x, y, width and height in reverse order, after the four
            // source words; the DIB follows at word k + 8.
            const QRectF dest(w[k + 7], w[k + 6], w[k + 5], w[k + 4]);
            if (noBitmap) {
                player.PatternFill(dest, rop);
                return true;
            }
            const QRectF src(w[k + 3], w[k + 2], w[k + 1], w[k]);
            player.Image(dest, TrailingDib(r, 6 + 2 * (k + 8)), src, rop);
        } else {
            const QRectF dest(w[k + 5], w[k + 4], w[k + 3], w[k + 2]);
            if (noBitmap) {
                player.PatternFill(dest, rop);
                return true;
            }
            // A plain copy has no source size of its own, so the source takes the destination's
            // width and height; the DIB follows at word k + 6.
            const QRectF src(w[k + 1], w[k], dest.width(), dest.height());
            player.Image(dest, TrailingDib(r, 6 + 2 * (k + 6)), src, rop);
        }
        return true;
    }
    case META_STRETCHDIB: { // rop, usage, src h, w, y, x, dest h, w, y, x, DIB
        const uint32_t rop = w.U32(0);
        // The DIB follows 11 parameter words, and the usage word is never read.
        const QImage image = TrailingDib(r, 6 + 2 * 11);
        const QRectF dest(w[10], w[9], w[8], w[7]);
        QRectF src(w[6], w[5], w[4], w[3]);
        if (!image.isNull())
            src.moveTop(image.height() - src.top() - src.height());
        player.Image(dest, image, src, rop);
        return true;
    }
    default: return false;
    }
}

using TRecordHandler = bool (*)(const TWmfRecord &rec, TPlayer &player);
// Each function is handled by only one group, and the loop in PlayWmf stops at the first group
// that returns true.
constexpr TRecordHandler kHandlers[] = {PlayStateRecord, PlayShapeRecord, PlayObjectRecord,
                                        PlayClipRecord,  PlayTextRecord,  PlayBitmapRecord};

} // namespace

void PlayWmf(const uint8_t *data, size_t size, TPlayer &player)
{
    TRecordReader file(data, size);
    // The 18-byte header: type, header size in words, version, file size,
    // number of objects, largest record, unused.
    if (size < 18)
        return;
    // The object count at byte 10 sizes the object table before any record is played.
    player.SetObjectSlots(file.U16(10));
    // The header size at byte 2 is in words, so a 9-word header puts the first record at byte 18.
    size_t pos = size_t(file.U16(2)) * 2;
    while (pos + 6 <= size) {
        // Record sizes are in words; widening to 64 bits keeps the doubling from overflowing.
        const uint64_t length = uint64_t(file.U32(pos)) * 2;
        const uint16_t function = file.U16(pos + 4);
        // Six bytes cover the size and the function, so a shorter length could never move pos
        // forward.
        if (length < 6 || length > size - pos)
            break; // a record that lies about its size ends the picture
        const TRecordReader r(data + pos, size_t(length));
        // pos moves past the record before it is played, so a handler cannot change where the next
        // record starts.
        pos += size_t(length);
        if (function == META_EOF)
            return;
        // Records no handler takes have no visible effect here and are skipped.
        const TWmfRecord rec{function, r, TWords{r}};
        for (TRecordHandler play : kHandlers)
            if (play(rec, player))
                break;
    }
}

} // namespace metafile
