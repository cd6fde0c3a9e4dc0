/*
 * Interprets metafile drawing calls the way a GDI device context would and paints them with a
 * QPainter. TRecordReader gives bounds-checked little-endian reads within one record. TPlayer
 * keeps a TDcState (mapping, world transform, selected pen, brush and font, clip, current point)
 * along with an object table and a stack of saved states. Each drawing call maps logical
 * coordinates through the world, page and frame transforms and then through the painter's starting
 * transform. Clips are held as regions in target pixels, and open paths are collected in target
 * coordinates and mapped back to logical ones when they are filled or stroked.
 */
#include "formats/metafile/mfplayer.h"

#include "platform/core/littleendian.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <cstring>

namespace metafile {

// Reads outside the record give 0 rather than failing, so a short record plays with zeroed fields.
uint16_t TRecordReader::U16(size_t offset) const
{
    if (!Has(offset, 2))
        return 0;
    return GetLE16(data_ + offset);
}

uint32_t TRecordReader::U32(size_t offset) const
{
    if (!Has(offset, 4))
        return 0;
    return GetLE32(data_ + offset);
}

// The bits are reinterpreted as an IEEE float; NaN and infinities read as 0, so they cannot reach
// a transform.
float TRecordReader::F32(size_t offset) const
{
    const uint32_t bits = U32(offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

namespace {

// Pen styles and their flags.
constexpr int PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0F, PS_ENDCAP_MASK = 0x0F00, PS_JOIN_MASK = 0xF000;
constexpr int PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000;
constexpr int PS_GEOMETRIC = 0x10000;
// Brush styles.
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;

// Logical units per millimetre of the fixed mapping modes (y grows upwards
// in all of them).
double MillimetresPerUnit(int mode)
{
    // Only the fixed modes 2 to 6 have a physical unit; the result 0 tells PageTransform to use
    // the extents instead.
    switch (mode) {
    case 2: return 0.1;           // MM_LOMETRIC
    case 3: return 0.01;          // MM_HIMETRIC
    case 4: return 0.254;         // MM_LOENGLISH
    case 5: return 0.0254;        // MM_HIENGLISH
    case 6: return 25.4 / 1440.0; // MM_TWIPS
    default: return 0;
    }
}

bool Sane(const QTransform &t)
{
    // A transform is drawn through only if every entry is finite and it can be inverted, which
    // FillPath and FillRegion need.
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
           && std::isfinite(t.dx()) && std::isfinite(t.dy()) && std::abs(t.determinant()) > 1e-12;
}

} // namespace

TPlayer::TPlayer(QPainter &painter, const QTransform &frame, double deviceDpiX, double deviceDpiY)
    : painter_(painter), frame_(frame), base_(painter.transform()), dpiX_(deviceDpiX), dpiY_(deviceDpiY)
{
    // The initial DC has a white brush and a font 12 units high. The negative height asks for the
    // character height rather than the cell height (see TextOut).
    dc_.brush.kind = TGdiObject::Brush;
    dc_.brush.colour = Qt::white;
    dc_.pen.kind = TGdiObject::Pen;
    dc_.font.kind = TGdiObject::Font;
    dc_.font.fontHeight = -12;
}

// The red value is in the low byte, then green, then blue, and the top byte is dropped. Example:
// 0x0000FF is pure red.
QColor TPlayer::Colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QTransform TPlayer::PageTransform() const
{
    double sx = 1, sy = 1;
    const double mm = MillimetresPerUnit(dc_.mapMode);
    if (mm > 0) {
        // Fixed modes convert logical units to device pixels with y turned upwards. For example,
        // MM_LOMETRIC at 96 DPI gives 0.1 × 96 / 25.4 ≈ 0.378 pixels per unit.
        sx = mm * dpiX_ / 25.4;
        sy = -mm * dpiY_ / 25.4;
    } else if (dc_.mapMode == 7 || dc_.mapMode == 8) {
        // A zero window extent counts as 1, so the division stays finite.
        const double wx = dc_.windowExt.width() ? dc_.windowExt.width() : 1;
        const double wy = dc_.windowExt.height() ? dc_.windowExt.height() : 1;
        sx = dc_.viewportExt.width() / wx;
        sy = dc_.viewportExt.height() / wy;
        if (dc_.mapMode == 7) {
            // Isotropic: the smaller scale on both axes, signs kept.
            const double s = std::min(std::abs(sx), std::abs(sy));
            // Example: sx 2 and sy -3 both take the magnitude 2, giving 2 and -2.
            sx = sx < 0 ? -s : s;
            sy = sy < 0 ? -s : s;
        }
    }
    // device = (logical - windowOrg) * scale + viewportOrg
    return QTransform(sx, 0, 0, sy, dc_.viewportOrg.x() - dc_.windowOrg.x() * sx,
                      dc_.viewportOrg.y() - dc_.windowOrg.y() * sy);
}

// The world transform comes first, then the page mapping, then the frame onto the image; with Qt's
// row vectors the leftmost factor applies first.
QTransform TPlayer::Map() const { return dc_.world * PageTransform() * frame_; }

// ---------------------------------------------------------------- state

void TPlayer::SaveDc()
{
    // Saves beyond kMaxSavedStates are dropped, so a later restore returns to an older state.
    if (saved_.size() < size_t(kMaxSavedStates))
        saved_.push_back(dc_);
}

void TPlayer::RestoreDc(int which)
{
    if (saved_.empty())
        return;
    size_t level;
    // Negative values count back from the newest save, and positive ones name a level counted from
    // 1. For example, with three saves, -1 restores the third and 1 the first. The restored state
    // and every newer one leave the stack, and an out-of-range value does nothing.
    if (which < 0) {
        if (size_t(-int64_t(which)) > saved_.size())
            return;
        level = saved_.size() - size_t(-int64_t(which));
    } else {
        if (which == 0 || size_t(which) > saved_.size())
            return;
        level = size_t(which) - 1;
    }
    dc_ = saved_[level];
    saved_.resize(level);
}

void TPlayer::SetMapMode(int mode)
{
    if (mode < 1 || mode > 8)
        return;
    dc_.mapMode = mode;
    // Only the scaled modes 7 and 8 keep their extents. The others reset them to 1, so a later
    // switch to a scaled mode starts at 1:1 until the file sets extents.
    if (mode != 7 && mode != 8) {
        dc_.windowExt = QSizeF(1, 1);
        dc_.viewportExt = QSizeF(1, 1);
    }
}

void TPlayer::ScaleWindowExt(double xn, double xd, double yn, double yd)
{
    // A zero denominator would make the extent infinite, so such a call is ignored.
    if (xd != 0 && yd != 0)
        dc_.windowExt = QSizeF(dc_.windowExt.width() * xn / xd, dc_.windowExt.height() * yn / yd);
}

void TPlayer::ScaleViewportExt(double xn, double xd, double yn, double yd)
{
    if (xd != 0 && yd != 0)
        dc_.viewportExt = QSizeF(dc_.viewportExt.width() * xn / xd, dc_.viewportExt.height() * yn / yd);
}

// ---------------------------------------------------------------- objects

void TPlayer::SetObjectSlots(int count) { objects_.assign(size_t(std::clamp(count, 0, kMaxObjects)), TGdiObject{}); }

int TPlayer::AddObject(const TGdiObject &object, int index)
{
    // A negative index asks for a free slot to be allocated; a non-negative one names the slot.
    // Either way the table stops at kMaxObjects, and -1 reports a refusal.
    if (index < 0) {
        // The lowest free slot, as Windows metafiles number their objects.
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].kind == TGdiObject::None) {
                objects_[i] = object;
                return int(i);
            }
        if (objects_.size() >= size_t(kMaxObjects))
            return -1;
        objects_.push_back(object);
        return int(objects_.size() - 1);
    }
    if (index >= kMaxObjects)
        return -1;
    // A named slot past the end grows the table and fills the gap with empty objects. An object
    // already in the slot is replaced.
    if (size_t(index) >= objects_.size())
        objects_.resize(size_t(index) + 1);
    objects_[size_t(index)] = object;
    return index;
}

void TPlayer::SelectObject(uint32_t index)
{
    // Stock objects have the high bit set; for example, 0x80000004 selects the black brush.
    if (index & 0x80000000u) {
        SelectStock(index & 0x7FFFFFFFu);
        return;
    }
    if (index >= objects_.size())
        return;
    // Slots that are unknown or deleted leave the selection alone. Selecting a region object
    // replaces the clip with it (mode 5).
    const TGdiObject &o = objects_[index];
    switch (o.kind) {
    case TGdiObject::Pen: dc_.pen = o; break;
    case TGdiObject::Brush: dc_.brush = o; break;
    case TGdiObject::Font: dc_.font = o; break;
    case TGdiObject::Region: SetClip(&o.region, 5); break;
    default: break;
    }
}

void TPlayer::DeleteObject(uint32_t index)
{
    // The DC holds its own copies of the selected objects, so drawing goes on with a pen or brush
    // after its slot is deleted.
    if (index < objects_.size())
        objects_[index] = TGdiObject{};
}

void TPlayer::SelectStock(uint32_t which)
{
    auto brush = [this](QColor c, int style) {
        dc_.brush = TGdiObject{};
        dc_.brush.kind = TGdiObject::Brush;
        dc_.brush.colour = c;
        dc_.brush.brushStyle = style;
    };
    auto pen = [this](QColor c, int style) {
        dc_.pen = TGdiObject{};
        dc_.pen.kind = TGdiObject::Pen;
        dc_.pen.colour = c;
        dc_.pen.penStyle = style;
    };
    // Stock numbers 0 to 8 are brushes and pens, and every listed font number gives the default
    // 12-unit font. Numbers 9, 15 and anything else leave the DC unchanged.
    switch (which) {
    case 0: brush(Qt::white, BS_SOLID); break;
    case 1: brush(QColor(192, 192, 192), BS_SOLID); break;
    case 2: brush(QColor(128, 128, 128), BS_SOLID); break;
    case 3: brush(QColor(64, 64, 64), BS_SOLID); break;
    case 4: brush(Qt::black, BS_SOLID); break;
    case 5: brush(Qt::white, BS_NULL); break;
    case 6: pen(Qt::white, 0); break;
    case 7: pen(Qt::black, 0); break;
    case 8: pen(Qt::black, PS_NULL); break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        dc_.font = TGdiObject{};
        dc_.font.kind = TGdiObject::Font;
        dc_.font.fontHeight = -12;
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- clipping

namespace {

// A clip region holds at most this many rectangles. Each operation costs what
// the regions it combines hold, so without a bound a picture that cuts its clip
// with thousands of distinct rectangles costs the square of its record count
// (4,000 ExcludeClipRect records took minutes). An operation whose result
// would pass the bound is dropped and the clip stays as it was: such a picture
// then draws slightly more than it asked for, in a bounded time. 16,384
// rectangles is far beyond what real drawings use (a page of text clipped
// glyph by glyph stays in the hundreds).
constexpr int kMaxClipRects = 16384;

// Pixels of a path in target pixels, filled by its own rule.
QRegion RegionOf(const QPainterPath &path)
{
    const Qt::FillRule rule = path.fillRule();
    QRegion region;
    for (const QPolygonF &polygon : path.toFillPolygons()) {
        const QRegion piece(polygon.toPolygon(), rule);
        region = rule == Qt::OddEvenFill ? region.xored(piece) : region.united(piece);
        // Past the bound, the exact shape gives way to its bounding box, so the region covers more
        // but stays a single rectangle.
        if (region.rectCount() > kMaxClipRects)
            return QRegion(path.boundingRect().toAlignedRect());
    }
    return region;
}

} // namespace

void TPlayer::ReplaceClip(const QRegion *clip)
{
    // Each change takes a new id, so Prepare can tell that the painter's clip is out of date.
    dc_.clipped = clip != nullptr;
    dc_.clip = clip ? *clip : QRegion();
    dc_.clipId = nextClipId_++;
}

void TPlayer::SetClip(const QPainterPath *target, int mode)
{
    // A null target only has an effect with the copy mode, which turns clipping off; the other
    // modes ignore it.
    if (!target) { // no region: clipping off
        if (mode == 5)
            ReplaceClip(nullptr);
        return;
    }
    const QRegion region = RegionOf(*target);
    // Without a clip everything is visible: the whole target and far beyond.
    const QRegion current = dc_.clipped ? dc_.clip : QRegion(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
    QRegion result;
    // Modes 1 to 4 intersect, unite, xor and subtract; any other mode, including 5, replaces the
    // clip.
    switch (mode) {
    case 1: result = current.intersected(region); break;
    case 2: result = current.united(region); break;
    case 3: result = current.xored(region); break;
    case 4: result = current.subtracted(region); break;
    default: result = region; break;
    }
    // A result over the bound is dropped whole, and the previous clip stays.
    if (result.rectCount() > kMaxClipRects)
        return;
    ReplaceClip(&result);
}

void TPlayer::IntersectClip(const QRectF &logical)
{
    QPainterPath p;
    // Clip rectangles arrive in logical units and are converted here to the target pixels the
    // region is kept in.
    p.addPolygon(Map().map(QPolygonF(logical.normalized())));
    SetClip(&p, 1);
}

void TPlayer::ExcludeClip(const QRectF &logical)
{
    QPainterPath p;
    p.addPolygon(Map().map(QPolygonF(logical.normalized())));
    SetClip(&p, 4);
}

void TPlayer::OffsetClip(double dx, double dy)
{
    if (!dc_.clipped)
        return;
    const QTransform m = Map();
    // The offset is in logical units, so it is mapped as a vector: the difference of two mapped
    // points removes the translation. The result is rounded to whole pixels.
    const QPointF d = m.map(QPointF(dx, dy)) - m.map(QPointF(0, 0));
    const QRegion moved = dc_.clip.translated(d.toPoint());
    ReplaceClip(&moved);
}

// ---------------------------------------------------------------- paths

void TPlayer::BeginPath()
{
    path_ = QPainterPath();
    pathOpen_ = true;
}

void TPlayer::AbortPath()
{
    path_ = QPainterPath();
    pathOpen_ = false;
}

void TPlayer::CloseFigure()
{
    if (pathOpen_)
        path_.closeSubpath();
}

void TPlayer::AddToPath(const QPainterPath &logical, bool closed)
{
    // Path pieces are stored in target coordinates, so pieces added under different mappings still
    // line up.
    QPainterPath p = Map().map(logical);
    if (closed)
        p.closeSubpath();
    path_.addPath(p);
}

void TPlayer::FillPath(bool stroke, bool fill)
{
    if (!Sane(Map()))
        return;
    path_.setFillRule(dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    // The path is mapped back to logical units because Draw sets the painter to the current
    // mapping. Pen widths therefore scale with the mapping in force when the path is drawn.
    Draw(Map().inverted().map(path_), fill, stroke);
    path_ = QPainterPath();
    pathOpen_ = false;
}

void TPlayer::SelectClipPath(int mode)
{
    // The current fill mode decides which parts of the path are inside the clip, and the path is
    // used up either way.
    path_.setFillRule(dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    SetClip(&path_, mode);
    path_ = QPainterPath();
    pathOpen_ = false;
}

// ---------------------------------------------------------------- pens and brushes

QPen TPlayer::MakePen() const
{
    const TGdiObject &p = dc_.pen;
    const int style = p.penStyle & PS_STYLE_MASK;
    if (style == PS_NULL)
        return Qt::NoPen;
    QPen pen(p.colour);
    // Widths of 0 or 1 without the geometric flag draw one pixel at any scale. Other widths are
    // logical units that scale with the mapping.
    const bool cosmetic = p.penWidth <= 1 && !(p.penStyle & PS_GEOMETRIC);
    if (cosmetic) {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    } else {
        pen.setWidthF(p.penWidth);
    }
    switch (style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    // Round caps and round joins are the defaults when no flag picks another style.
    switch (p.penStyle & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (p.penStyle & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    (void)PS_INSIDEFRAME;
    return pen;
}

QBrush TPlayer::MakeBrush(const TGdiObject &b) const
{
    switch (b.brushStyle) {
    case BS_NULL: return Qt::NoBrush;
    case BS_SOLID: return QBrush(b.colour);
    case BS_HATCHED: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch indices outside 0 to 5 fall back to horizontal lines.
        return QBrush(b.colour, hatches[b.hatch >= 0 && b.hatch < 6 ? b.hatch : 0]);
    }
    default:
        // Any other style, such as a pattern brush, paints its image; without an image it paints
        // the colour.
        if (!b.pattern.isNull())
            return QBrush(b.pattern);
        return QBrush(b.colour);
    }
}

void TPlayer::Prepare()
{
    // The clip is handed to the painter only when it changed: a region of many
    // rectangles costs its size each time it is set. It is set in target
    // pixels; the painter keeps it when the transform changes afterwards.
    if (painterClipId_ != dc_.clipId) {
        painter_.setTransform(base_);
        if (dc_.clipped)
            painter_.setClipRegion(dc_.clip);
        else
            painter_.setClipping(false);
        painterClipId_ = dc_.clipId;
    }
    // The transform is reset on every call because TextOut and Image leave the painter in other
    // transforms.
    painter_.setTransform(Map() * base_);
}

void TPlayer::Draw(const QPainterPath &path, bool fill, bool stroke)
{
    if (!Sane(Map()))
        return;
    Prepare();
    if (fill) {
        const QBrush brush = MakeBrush(dc_.brush);
        if (brush.style() != Qt::NoBrush) {
            // Hatches show the background colour between their lines when
            // the background mode is opaque.
            if (dc_.brush.brushStyle == BS_HATCHED && dc_.opaque)
                painter_.fillPath(path, dc_.bkColour);
            if (brush.style() == Qt::TexturePattern) {
                // Pattern brushes repeat in device pixels from the origin.
                const QTransform m = Map();
                QBrush b = brush;
                b.setTransform(m.inverted());
                painter_.fillPath(path, b);
            } else if (brush.style() != Qt::SolidPattern) {
                QBrush b = brush;
                b.setTransform(Map().inverted());
                painter_.fillPath(path, b);
            } else {
                painter_.fillPath(path, brush);
            }
        }
    }
    if (stroke) {
        const QPen pen = MakePen();
        if (pen.style() != Qt::NoPen)
            painter_.strokePath(path, pen);
    }
}

// ---------------------------------------------------------------- drawing

void TPlayer::MoveTo(QPointF p)
{
    dc_.current = p;
    if (pathOpen_)
        path_.moveTo(Map().map(p));
}

void TPlayer::LineTo(QPointF p)
{
    // The segment is built in logical units for Draw; inside a path, only its mapped end point is
    // used.
    QPainterPath line(dc_.current);
    line.lineTo(p);
    if (pathOpen_) {
        // A path with no start point yet begins at the current position.
        if (path_.elementCount() == 0)
            path_.moveTo(Map().map(dc_.current));
        path_.lineTo(Map().map(p));
    } else {
        Draw(line, false, true);
    }
    dc_.current = p;
}

void TPlayer::Polyline(const std::vector<QPointF> &points, bool fromCurrent)
{
    if (points.empty())
        return;
    // The ...To form starts from the current position and runs through every given point; the
    // plain form starts at the first point.
    QPainterPath p(fromCurrent ? dc_.current : points[0]);
    for (size_t i = fromCurrent ? 0 : 1; i < points.size(); ++i)
        p.lineTo(points[i]);
    if (pathOpen_) {
        // Continuing an open figure extends its last subpath instead of starting a new one.
        if (fromCurrent && path_.elementCount() > 0) {
            for (const QPointF &q : points)
                path_.lineTo(Map().map(q));
        } else {
            AddToPath(p, false);
        }
    } else {
        Draw(p, false, true);
    }
    // Only the ...To forms move the current position, which ends at the last point.
    if (fromCurrent)
        dc_.current = points.back();
}

void TPlayer::Shape(const QPainterPath &closed)
{
    if (pathOpen_)
        AddToPath(closed, true);
    else
        Draw(closed, true, true);
}

void TPlayer::Polygon(const std::vector<QPointF> &points)
{
    // Fewer than two points draw nothing.
    if (points.size() < 2)
        return;
    QPainterPath p;
    p.setFillRule(dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    p.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    p.closeSubpath();
    Shape(p);
}

void TPlayer::PolyPolygon(const std::vector<std::vector<QPointF>> &polygons)
{
    QPainterPath p;
    p.setFillRule(dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto &poly : polygons) {
        if (poly.size() < 2)
            continue;
        p.addPolygon(QPolygonF(QList<QPointF>(poly.begin(), poly.end())));
        p.closeSubpath();
    }
    Shape(p);
}

void TPlayer::PolyBezier(const std::vector<QPointF> &points, bool fromCurrent)
{
    size_t i = 0;
    QPainterPath p(fromCurrent ? dc_.current : (points.empty() ? QPointF() : points[0]));
    if (!fromCurrent)
        i = 1;
    // Each curve takes three points: two control points and an end point. Trailing points that do
    // not make a full triple are ignored; for example, seven points in the plain form make two
    // curves.
    for (; i + 2 < points.size(); i += 3)
        p.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (pathOpen_) {
        if (fromCurrent && path_.elementCount() > 0) {
            const QTransform m = Map();
            for (size_t k = 0; k + 2 < points.size(); k += 3)
                path_.cubicTo(m.map(points[k]), m.map(points[k + 1]), m.map(points[k + 2]));
        } else {
            AddToPath(p, false);
        }
    } else {
        Draw(p, false, true);
    }
    if (fromCurrent && !points.empty())
        dc_.current = points.back();
}

void TPlayer::Rectangle(const QRectF &r)
{
    QPainterPath p;
    p.addRect(r.normalized());
    Shape(p);
}

void TPlayer::RoundRect(const QRectF &r, QSizeF corner)
{
    QPainterPath p;
    // The corner size is the full width and height of the corner ellipse, so half of each gives
    // the radii.
    p.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    Shape(p);
}

void TPlayer::Ellipse(const QRectF &r)
{
    QPainterPath p;
    p.addEllipse(r.normalized());
    Shape(p);
}

void TPlayer::ArcShape(const QRectF &boxIn, QPointF start, QPointF end, int kind, bool moveCurrent)
{
    const QRectF box = boxIn.normalized();
    // A degenerate box draws nothing and leaves the current point alone.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF c = box.center();
    // Angles in Qt's sense (counter-clockwise, y up) of the radials through
    // the two points; GDI draws counter-clockwise in logical space by
    // default, which with y down is clockwise on paper... as GDI defines it,
    // counter-clockwise in the logical coordinate system.
    auto angle = [&](QPointF p) {
        // Dividing by the box size turns the radial through each point into the parametric angle
        // that arcTo uses. y is negated because Qt measures angles counter-clockwise with y up.
        return std::atan2(-(p.y() - c.y()) / box.height(), (p.x() - c.x()) / box.width()) * 180.0 / M_PI;
    };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    // The sweep is forced into the chosen direction, and equal start and end angles give a full
    // turn. Example: start 90°, end 0°: the counter-clockwise sweep of -90 becomes 270.
    if (dc_.arcClockwise) {
        if (sweep >= 0)
            sweep -= 360;
    } else if (sweep <= 0) {
        sweep += 360;
    }
    QPainterPath p;
    // A pie starts at the centre, so closing it runs back through the centre; a chord closes
    // straight between the arc's ends.
    if (kind == 2) {
        p.moveTo(c);
        p.arcTo(box, a0, sweep);
        p.closeSubpath();
    } else {
        p.arcMoveTo(box, a0);
        p.arcTo(box, a0, sweep);
        if (kind == 1)
            p.closeSubpath();
    }
    if (pathOpen_)
        AddToPath(p, kind != 0);
    else
        Draw(p, kind != 0, true);
    // The current point is left at the arc's end, in logical units, because the local path is
    // never mapped.
    if (moveCurrent)
        dc_.current = p.currentPosition();
}

void TPlayer::FillRect(const QRectF &logical, const QBrush &brush)
{
    if (!Sane(Map()))
        return;
    Prepare();
    // The rectangle is in logical units, and Prepare has set the painter to the mapping.
    painter_.fillRect(logical.normalized(), brush);
}

void TPlayer::TextOut(QPointF at, const QString &text, const std::vector<double> &dx, const QRectF *rect,
                      bool clipToRect)
{
    const QTransform m = Map();
    if (!Sane(m))
        return;
    if (rect && dc_.opaque)
        FillRect(*rect, dc_.bkColour);
    if (dc_.textAlign & 1) // TA_UPDATECP
        at = dc_.current;
    // Fonts come from the application's font database: without a GUI
    // application object there is none, and Qt would end the process. The
    // picture then lacks its text rather than the program its life.
    if (text.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;

    // Text is laid out in target pixels, upright whatever the mapping's
    // direction, at the size the mapping gives the font.
    const double scaleY = std::hypot(m.m21(), m.m22());
    const double scaleX = std::hypot(m.m11(), m.m12());
    // Font heights are in logical units, and the length of the mapped y axis turns them into
    // pixels; for example, a height of -12 at a scale of 2 gives 24 pixels. A zero height uses 12
    // pixels, a tiny nonzero one uses 1, and above 4000 pixels the text is skipped.
    double height = std::abs(dc_.font.fontHeight) * scaleY;
    if (height < 1)
        height = dc_.font.fontHeight == 0 ? 12 : 1;
    if (height > 4000)
        return;
    QFont font(dc_.font.face.isEmpty() ? QStringLiteral("Sans") : dc_.font.face);
    font.setPixelSize(std::max(1, int(std::lround(height))));
    // Weights are clamped into 100 to 900, so a weight of 0 becomes 100.
    font.setWeight(QFont::Weight(std::clamp(dc_.font.weight, 100, 900)));
    font.setItalic(dc_.font.italic);
    font.setUnderline(dc_.font.underline);
    font.setStrikeOut(dc_.font.strikeOut);
    if (dc_.font.fontHeight > 0) {
        // A positive height is the cell height (ascent + descent).
        const QFontMetricsF fm(font);
        const double cell = fm.ascent() + fm.descent();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(height * height / cell))));
    }
    const QFontMetricsF fm(font);
    double width = 0;
    // With per-character advances, the width is their sum in logical units, scaled like the x
    // axis; without them, Qt measures the string.
    if (!dx.empty()) {
        for (double d : dx)
            width += d;
        width *= scaleX;
    } else {
        width = fm.horizontalAdvance(text);
    }

    const QPointF origin = m.map(at);
    Prepare();
    // Text is drawn in target pixels from the mapped origin, so it stays upright even when the
    // mapping flips y.
    painter_.setTransform(base_);
    if (rect && clipToRect) {
        QPainterPath r;
        r.addPolygon(m.map(QPolygonF(rect->normalized())));
        painter_.setClipPath(r, dc_.clipped ? Qt::IntersectClip : Qt::ReplaceClip);
        painterClipId_ = kPainterClipUnknown; // no longer the DC's clip alone
    }
    painter_.translate(origin);
    // Escapement is in tenths of a degree counter-clockwise; Qt rotates clockwise with y down,
    // hence the minus sign.
    painter_.rotate(-dc_.font.escapement / 10.0);
    double x = 0, y = 0;
    // The horizontal bits give 0 for left, 2 for right and 6 for centre; the vertical bits give 0
    // for top, 8 for bottom and 24 for baseline. Example: alignment 30 puts x at minus half the
    // width and y at 0.
    const int h = dc_.textAlign & 6, v = dc_.textAlign & 24;
    if (h == 6)
        x = -width / 2; // TA_CENTER
    else if (h == 2)
        x = -width; // TA_RIGHT
    if (v == 24)
        y = 0; // TA_BASELINE
    else if (v == 8)
        y = -fm.descent(); // TA_BOTTOM
    else
        y = fm.ascent(); // TA_TOP
    painter_.setFont(font);
    painter_.setPen(dc_.textColour);
    // With an opaque background and no rectangle, the background colour fills the text's cell.
    if (dc_.opaque && !rect)
        painter_.fillRect(QRectF(x, y - fm.ascent(), width, fm.ascent() + fm.descent()), dc_.bkColour);
    painter_.drawText(QPointF(x, y), text);
    if (dc_.textAlign & 1) {
        // With update-current-position set, the current point moves to the text's right end,
        // mapped back into logical units.
        dc_.current = m.inverted().map(origin + QPointF(width, 0));
    }
}

void TPlayer::Image(const QRectF &dest, const QImage &image, QRectF source, uint32_t rop)
{
    if (image.isNull() || !Sane(Map()))
        return;
    Prepare();
    // The source is clipped to the image, and an empty overlap draws nothing.
    source = source.intersected(QRectF(image.rect()));
    if (source.isEmpty())
        return;
    const QRectF d = dest;
    // Raster operations that combine with what is there: darken for AND,
    // lighten for OR; everything else copies.
    switch (rop) {
    case 0x008800C6: painter_.setCompositionMode(QPainter::CompositionMode_Darken); break;     // SRCAND
    case 0x00EE0086: painter_.setCompositionMode(QPainter::CompositionMode_Lighten); break;    // SRCPAINT
    case 0x00660046: painter_.setCompositionMode(QPainter::CompositionMode_Difference); break; // SRCINVERT
    default: break;
    }
    // GDI flips the picture when the destination extent is negative.
    QTransform save = painter_.transform();
    QRectF n = d;
    QTransform flip;
    if (d.width() < 0 || d.height() < 0) {
        flip.translate(d.center().x(), d.center().y());
        flip.scale(d.width() < 0 ? -1 : 1, d.height() < 0 ? -1 : 1);
        flip.translate(-d.center().x(), -d.center().y());
        n = d.normalized();
        painter_.setTransform(flip * save);
    }
    painter_.drawImage(n, image, source);
    painter_.setTransform(save);
    // The composition mode is reset after each blit, so later drawing is not affected by the
    // raster operation.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TPlayer::PatternFill(const QRectF &dest, uint32_t rop)
{
    switch (rop) {
    // Only the constant-colour and pattern operations draw, and PATINVERT is drawn like PATCOPY;
    // other operations have no visible effect here.
    case 0x00000042: FillRect(dest, Qt::black); break; // BLACKNESS
    case 0x00FF0062: FillRect(dest, Qt::white); break; // WHITENESS
    case 0x00F00021:                                   // PATCOPY
    case 0x005A0049: {                                 // PATINVERT
        QPainterPath p;
        p.addRect(dest.normalized());
        Draw(p, true, false);
        break;
    }
    default: break;
    }
}

void TPlayer::FillRegion(const QPainterPath &target, const TGdiObject &brush)
{
    if (!Sane(Map()))
        return;
    Prepare();
    // The region arrives in target pixels and is mapped back to logical units because Prepare has
    // set the painter to the mapping.
    painter_.fillPath(Map().inverted().map(target), MakeBrush(brush));
}

} // namespace metafile
