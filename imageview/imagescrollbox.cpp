/*
 * Shows a TDibGraphic in a scroll area at a zoom set by a zoom mode, with optional anti-aliasing
 * of black-and-white pages, frame animation and mouse dragging or selection. Loading or changing
 * the image calls Redraw(true), which rebuilds the anti-aliased source; UpdateZoom then works out
 * the zoom and rebuilds the display copy whenever the zoom changes. A paint draws from one of
 * three sources: the display copy (true-colour copies are filled band by band as rows are first
 * painted), the image itself at actual size, or a clipped Draw when the copy would be too large.
 * Mouse positions reach handlers as image pixels through ImagePoint.
 */
#include "imageview/imagescrollbox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/fileload.h"
#include "image/pixels.h"
#include "image/registry.h"
#include "image/stretch.h"
#include "image/waitcursor.h"
#include "platform/core/finally.h"
#include "transforms/antialias.h"
#include "transforms/crop.h"
#include "transforms/resize.h"

namespace {

// Largest display copy kept in memory, in pixels (4 bytes each): a 300-dpi A4
// page at 200 % still fits; beyond it the exposed area is painted from the
// image at each paint.
constexpr qint64 kMaxDisplayPixels = 36'000'000;

// The display copy keeps the image's own layout: its rows in top-down order
// (a page of 1 bit stays 1 MB instead of 35 MB of RGB32, and the copy is a
// row copy instead of a conversion). Qt converts only the painted part. The
// 4-bit formats, which Qt has no layout for, become 8-bit indexes.
// A display image of width x height in the layout DisplayImage gives g.
QImage DisplayImageLike(const TDibGraphic &g, int width, int height)
{
    // 1-bit rows map to Mono and 4- and 8-bit rows to Indexed8; any other depth becomes BGR888,
    // the byte order of a true-colour row.
    QImage::Format format;
    const int bits = g.BitmapInfo().bmiHeader.biBitCount;
    switch (bits) {
    case 1: format = QImage::Format_Mono; break;
    case 4:
    case 8: format = QImage::Format_Indexed8; break;
    default: format = QImage::Format_BGR888; break;
    }
    // A failed allocation gives a null QImage, which is passed on as an empty image.
    QImage copy(width, height, format);
    if (copy.isNull())
        return {};
    if (format != QImage::Format_BGR888) {
        // The colour table holds 2 entries for 1 bit, 16 for 4 bits and 256 for 8 bits.
        const TMaxLogPalette &pal = g.LogPalette();
        // Indexes beyond a short palette show black, as the image's own pixels do.
        copy.setColorTable(ColourTable(pal, bits == 1 ? 2 : 1 << std::min(bits, 8)));
    }
    return copy;
}

QImage DisplayImage(const TDibGraphic &g)
{
    QImage copy = DisplayImageLike(g, g.Width(), g.Height());
    if (copy.isNull())
        return {};
    const int bits = g.BitmapInfo().bmiHeader.biBitCount;
    for (int y = 0; y < g.Height(); ++y) {
        const uint8_t *in = g.ScanLine(y);
        uint8_t *out = copy.scanLine(y);
        // 4-bit rows are widened to one index byte per pixel, since the copy is Indexed8.
        if (bits == 4) {
            pixels::RowToIndexBytes(in, g.Width(), 4, out);
        } else {
            // Copying the shorter of the two row lengths stays inside both the QImage line and the
            // image's line.
            std::memcpy(out, in, size_t(std::min<qsizetype>(copy.bytesPerLine(), g.BytesPerLine())));
        }
    }
    return copy;
}

// Rows of a true-colour zoomed copy made together when first painted.
constexpr int kDisplayBand = 64;

// Rounds to the nearest integer with nearbyint (2.5 gives 2 under the default mode) and never
// returns less than 1: 3 pixels at 0.1 give 0.3, rounded to 0 and then raised to 1.
int Scaled(int size, float zoom) { return std::max(1, static_cast<int>(std::nearbyint(double(size) * double(zoom)))); }

} // namespace

// The timer is single-shot and AnimationStep restarts it after each frame, so a slow redraw cannot
// queue up ticks.
TImageScrollBox::TImageScrollBox(QWidget *parent)
    : QAbstractScrollArea(parent), graphic_(std::make_unique<TDibGraphic>()), animationTimer_(new QTimer(this))
{
    animationTimer_->setSingleShot(true);
    connect(animationTimer_, &QTimer::timeout, this, [this] { AnimationStep(); });
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    viewport()->setMouseTracking(true);
    // paintEvent fills the exposed area itself, so Qt's automatic fill is turned off.
    viewport()->setAutoFillBackground(false);
    setBackgroundRole(QPalette::Dark);
}

TImageScrollBox::~TImageScrollBox() = default;

// ---------------------------------------------------------------- files

int TImageScrollBox::GetImageCount(const QString &fileName) { return GraphicFileImageCount(fileName); }

void TImageScrollBox::LoadFromFile(const QString &fileName, int imageIndex)
{
    ShowLoaded([&] { return LoadGraphicFile(fileName, imageIndex); });
}

void TImageScrollBox::LoadFromStream(TStream &stream, const QString &fileName, int imageIndex)
{
    ShowLoaded([&] { return LoadGraphicStream(fileName, stream, imageIndex); });
}

// Animation is paused during the load, and the Finally guard resumes it when the function ends,
// after Redraw and even if load throws; SetAnimated(true) then measures the new image's frames.
void TImageScrollBox::ShowLoaded(const std::function<std::unique_ptr<TDibGraphic>()> &load)
{
    const bool wasAnimated = animated_;
    if (wasAnimated)
        SetAnimated(false);
    Finally resume([&] {
        if (wasAnimated)
            SetAnimated(true);
    });

    graphic_ = load();
    Redraw(true);
}

void TImageScrollBox::SaveToStream(TStream &stream, const QString &extension)
{
    // The shown graphic is copied into a writer chosen by the extension, so OnBeforeSave can
    // change the writer without touching the display.
    std::unique_ptr<TDibGraphic> writer = CreateGraphicForFile(extension);
    TWaitCursor wait;
    writer->Assign(graphic_.get());
    if (OnBeforeSave)
        OnBeforeSave(this, writer.get());
    writer->SaveToStream(stream);
}

void TImageScrollBox::Clear()
{
    graphic_->FreeImage();
    fileName_.clear();
    Redraw(true);
}

void TImageScrollBox::AssignGraphic(const TDibGraphic *source)
{
    graphic_->Assign(source);
    Redraw(true);
}

void TImageScrollBox::SetImageIndex(int index)
{
    graphic_->ShowFrame(index);
    Redraw(true);
}

void TImageScrollBox::SetFileName(const QString &name)
{
    fileName_ = name;
    if (!name.isEmpty()) {
        // Frames are counted from 1, so this loads the first one.
        LoadFromFile(name, 1);
    } else {
        graphic_->FreeImage();
        Redraw(true);
    }
}

// ---------------------------------------------------------------- animation

void TImageScrollBox::SetAnimated(bool value)
{
    if (value == animated_)
        return;
    // Turning animation off, or asking for it on an image of one frame, stops the timer and drops
    // the animation size.
    if (!value || ImageCount() <= 1) {
        animationTimer_->stop();
        animated_ = false;
        animationSize_ = {};
        Redraw(false);
        return;
    }
    animated_ = true;
    QSize largest;
    // Width and height are maximised separately, so the content size covers every frame and the
    // scroll bars hold still as frames change.
    for (int n = 1; n <= ImageCount(); ++n) {
        const TDibGraphic &frame = graphic_->GetFrame(n);
        largest = largest.expandedTo(QSize(frame.Width(), frame.Height()));
    }
    animationSize_ = largest;
    Redraw(false);
    // The frame delay is clamped to at least 1 ms.
    animationTimer_->start(std::max(1, graphic_->FrameDelay));
}

void TImageScrollBox::AnimationStep()
{
    // The timer is stopped first; the Finally guard restarts it after the frame has been drawn,
    // and only if animation is still on, since a handler called during Redraw can turn it off.
    if (ImageCount() < 2)
        return;
    animationTimer_->stop();
    Finally restart([this] {
        if (animated_)
            animationTimer_->start(std::max(1, graphic_->FrameDelay));
    });
    // After the last frame the cycle wraps back to frame 1.
    SetImageIndex(ImageIndex() >= ImageCount() ? 1 : ImageIndex() + 1);
}

// ---------------------------------------------------------------- display

void TImageScrollBox::Redraw(bool reprocess)
{
    // Setting displayZoom_ to -1 makes the check below rebuild the copy even when the zoom has not
    // changed; when UpdateZoom has already rebuilt it, displayZoom_ equals zoom_ and the check is
    // skipped.
    if (reprocess) {
        BuildDisplaySource();
        displayZoom_ = -1; // the copy no longer matches the image
    }
    UpdateZoom(); // builds the copy again when the zoom changed
    if (displayZoom_ != zoom_)
        BuildDisplayCopy();
    UpdateScrollBars();
    viewport()->update();
    if (OnRedraw)
        OnRedraw(graphic_.get());
}

void TImageScrollBox::BuildDisplaySource()
{
    antiAliasedCopy_.reset();
    // Only black-and-white images get an anti-aliased copy; Shown() falls back to graphic_
    // otherwise.
    if (antiAliased_ && !graphic_->Empty() && graphic_->ImageFormat() == ifBlackWhite) {
        antiAliasedCopy_ = std::make_unique<TDibGraphic>();
        TAntiAliasTransform().ApplyOnDest(*graphic_, *antiAliasedCopy_);
    }
}

QSize TImageScrollBox::ContentSize() const
{
    if (graphic_->Empty())
        return {};
    QSize size(graphic_->Width(), graphic_->Height());
    // While animating, the content takes in the largest frame as well as the current one.
    if (animated_ && animationSize_.isValid())
        size = size.expandedTo(animationSize_);
    return {Scaled(size.width(), zoom_), Scaled(size.height(), zoom_)};
}

void TImageScrollBox::UpdateZoom()
{
    float zoom = 1.0f;
    Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAsNeeded, vertical = Qt::ScrollBarAsNeeded;
    if (!graphic_->Empty()) {
        // The area with no scroll bars; fit modes decide the bars themselves,
        // so the zoom does not swing when a bar comes and goes.
        const QSize area = maximumViewportSize();
        // Fit-width example: a 1000 x 3000 image in an 800 x 600 area gives 0.8, which makes it
        // 2400 high, more than 600, so a vertical bar is needed and, with a 16-pixel bar, the zoom
        // becomes 784 / 1000.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const float w = float(graphic_->Width()), h = float(graphic_->Height());
        const float aw = float(std::max(1, area.width())), ah = float(std::max(1, area.height()));
        switch (zoomMode_) {
        case zmOriginalSize: zoom = 1.0f; break;
        case zmPercent: zoom = zoomPercent_ / 100.0f; break;
        case zmFullPage:
        case zmFitToPage:
            // Full page may enlarge a small image, while fit-to-page stops at 100 %.
            zoom = std::min(aw / w, ah / h);
            if (zoomMode_ == zmFitToPage)
                zoom = std::min(zoom, 1.0f);
            horizontal = vertical = Qt::ScrollBarAlwaysOff;
            break;
        case zmFitWidth:
            zoom = aw / w;
            if (h * zoom > ah)
                zoom = std::max(1.0f, aw - float(bar)) / w;
            horizontal = Qt::ScrollBarAlwaysOff;
            break;
        case zmFitHeight:
            zoom = ah / h;
            if (w * zoom > aw)
                zoom = std::max(1.0f, ah - float(bar)) / h;
            vertical = Qt::ScrollBarAlwaysOff;
            break;
        }
    }
    setHorizontalScrollBarPolicy(horizontal);
    setVerticalScrollBarPolicy(vertical);
    // A change rebuilds the copy right away and reports the new zoom through OnZoomChange.
    if (zoom != zoom_) {
        zoom_ = zoom;
        displayZoom_ = -1;
        BuildDisplayCopy();
        if (OnZoomChange)
            OnZoomChange(this, Zoom());
    }
}

const TDibGraphic &TImageScrollBox::Shown() const
{
    return antiAliasedCopy_ ? *antiAliasedCopy_ : *graphic_;
}

void TImageScrollBox::BuildDisplayCopy()
{
    display_ = QImage();
    displayBands_.clear();
    actualSize_ = false;
    // displayZoom_ is set before the early returns, so a too-large or empty case also counts as
    // current and is not retried at each Redraw.
    displayZoom_ = zoom_;
    const TDibGraphic &source = Shown();
    if (source.Empty())
        return;
    const int w = Scaled(source.Width(), zoom_);
    const int h = Scaled(source.Height(), zoom_);
    if (w == source.Width() && h == source.Height()) {
        // Painted from the image itself: a copy of a whole page would cost
        // more than painting the part on screen.
        actualSize_ = true;
    } else if (qint64(w) * h > kMaxDisplayPixels) {
        return;
    } else if (source.ImageFormat() == ifRgb24) {
        // The stretch rows of the unfiltered resize, made band by band as they
        // are first painted: a zoomed page shows a part of itself first.
        display_ = DisplayImageLike(source, w, h);
        if (!display_.isNull())
            displayBands_.assign(size_t((h + kDisplayBand - 1) / kDisplayBand), false);
    } else {
        // The zoomed copy is the unfiltered resize in the image's own format.
        TDibGraphic zoomed;
        TResizeTransform resize;
        resize.NewWidth = w;
        resize.NewHeight = h;
        resize.ApplyOnDest(source, zoomed);
        display_ = DisplayImage(zoomed);
    }
    // The count grows only when a copy or the actual-size path was chosen.
    ++displayBuilds_;
}

const QImage &TImageScrollBox::DisplayCopy() const
{
    // At actual size a full copy is made on demand, and every band is filled so callers get a
    // complete image.
    if (actualSize_ && display_.isNull())
        display_ = DisplayImage(Shown());
    BuildDisplayRows(0, display_.height());
    return display_;
}

// Each run of unbuilt bands is flagged first and then stretched in one StretchRowsBgr call, so a
// long run can be split across threads. Example: rows 100 to 300 of a 1000-row copy give bands 1
// to 4, and rows 64 to 319 are built, written straight into display_ at bytesPerLine steps.
void TImageScrollBox::BuildDisplayRows(int first, int last) const
{
    if (displayBands_.empty())
        return;
    const TDibGraphic &source = Shown();
    const int h = display_.height();
    uint8_t *bits = display_.bits();
    const qsizetype step = display_.bytesPerLine();
    int band = std::max(0, first) / kDisplayBand;
    const int lastBand = (std::min(last, h) + kDisplayBand - 1) / kDisplayBand;
    while (band < lastBand) {
        if (displayBands_[size_t(band)]) {
            ++band;
            continue;
        }
        int end = band;
        while (end < lastBand && !displayBands_[size_t(end)])
            displayBands_[size_t(end++)] = true;
        StretchRowsBgr(source, display_.width(), h, UnfilteredStretchMode(source), band * kDisplayBand,
                       std::min(h, end * kDisplayBand), [&](int y) { return bits + step * y; });
        band = end;
    }
}

void TImageScrollBox::PaintActualSize(QPainter &painter, const QRect &part, const QPoint &origin) const
{
    const TDibGraphic &source = Shown();
    const QRect r = part.translated(-origin); // in image pixels
    const int bits = source.BitmapInfo().bmiHeader.biBitCount;
    // 1-bit rows are taken from the byte that holds the first pixel.
    const int x0 = bits == 1 ? r.left() & ~7 : r.left();
    QImage piece = DisplayImageLike(source, r.right() + 1 - x0, r.height());
    if (piece.isNull())
        return;
    for (int y = 0; y < r.height(); ++y) {
        const uint8_t *in = source.ScanLine(r.top() + y);
        uint8_t *out = piece.scanLine(y);
        switch (bits) {
        case 1: std::memcpy(out, in + x0 / 8, size_t(pixels::PixelBytes(piece.width(), 1))); break;
        case 4:
            for (int x = 0; x < piece.width(); ++x)
                out[x] = uint8_t(pixels::Px<4>::Get(in, x0 + x));
            break;
        case 8: std::memcpy(out, in + x0, size_t(piece.width())); break;
        default: std::memcpy(out, in + 3 * ptrdiff_t(x0), size_t(piece.width()) * 3); break;
        }
    }
    // The source rectangle skips the r.left() - x0 columns taken in for byte alignment.
    painter.drawImage(part.topLeft(), piece, QRect(r.left() - x0, 0, r.width(), r.height()));
}

void TImageScrollBox::UpdateScrollBars()
{
    const QSize content = ContentSize();
    const QSize view = viewport()->size();
    // The range is content minus view, so it is zero when the content fits.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    verticalScrollBar()->setSingleStep(20);
}

QRect TImageScrollBox::ImageRectInViewport() const
{
    if (graphic_->Empty())
        return {};
    const QSize content = ContentSize();
    const QSize view = viewport()->size();
    int x = -horizontalScrollBar()->value();
    int y = -verticalScrollBar()->value();
    // Centring applies only on an axis where the content is smaller than the view: 600 wide in an
    // 800-wide view gives x = 100.
    if (centered_) {
        if (content.width() < view.width())
            x = (view.width() - content.width()) / 2;
        if (content.height() < view.height())
            y = (view.height() - content.height()) / 2;
    }
    const TDibGraphic *shown = graphic_.get();
    return {x, y, Scaled(shown->Width(), zoom_), Scaled(shown->Height(), zoom_)};
}

void TImageScrollBox::SetZoomMode(TZoomMode mode)
{
    zoomMode_ = mode;
    Redraw(false);
}

void TImageScrollBox::SetZoomPercent(float percent)
{
    // Percents at or below 0.1, and any percent on an empty image, are ignored; otherwise the mode
    // switches to percent.
    if (percent <= 0.1f || graphic_->Empty())
        return;
    zoomPercent_ = percent;
    zoomMode_ = zmPercent;
    Redraw(false);
}

void TImageScrollBox::SetAntiAliased(bool value)
{
    if (value == antiAliased_)
        return;
    antiAliased_ = value;
    // The shown source changes, so the anti-aliased copy and the display copy are both rebuilt.
    Redraw(true);
}

void TImageScrollBox::SetCentered(bool value)
{
    // Only the position changes, so a repaint is enough.
    centered_ = value;
    viewport()->update();
}

void TImageScrollBox::SetMouseMode(TMouseMode mode)
{
    mouseMode_ = mode;
    if (rubberBand_)
        rubberBand_->hide();
}

void TImageScrollBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().color(QPalette::Dark));
    const QRect image = ImageRectInViewport();
    const QRect part = exposed & image;
    if (part.isEmpty())
        return;
    if (!display_.isNull()) {
        // shown is in display-copy coordinates; its rows are built before the copy is drawn, so
        // rows that were never painted cost nothing.
        const QRect shown = part.translated(-image.topLeft());
        BuildDisplayRows(shown.top(), shown.bottom() + 1);
        painter.drawImage(part.topLeft(), display_, shown);
        return;
    }
    if (actualSize_) {
        PaintActualSize(painter, part, image.topLeft());
        return;
    }
    // A magnification too big to keep: stretch the exposed part only.
    painter.setClipRect(part);
    TDibGraphic *source = antiAliasedCopy_ ? antiAliasedCopy_.get() : graphic_.get();
    source->Draw(painter, image);
}

void TImageScrollBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Fit modes depend on the viewport size, so a resize can change the zoom and rebuild the copy.
    UpdateZoom();
    UpdateScrollBars();
}

// The deltas are ignored: ImageRectInViewport reads the scroll bar values, so a full repaint
// places the image.
void TImageScrollBox::scrollContentsBy(int, int) { viewport()->update(); }

// ---------------------------------------------------------------- mouse

QPoint TImageScrollBox::ImagePoint(const QPoint &viewportPoint) const
{
    const QRect image = ImageRectInViewport();
    const QPoint p = viewportPoint - image.topLeft();
    // floor keeps points left of or above the image negative: at zoom 2 a point 1 pixel to the
    // left gives floor(-0.5) = -1, not 0.
    return {int(std::floor(p.x() / double(zoom_))), int(std::floor(p.y() / double(zoom_)))};
}

QRect TImageScrollBox::SelectionInImage() const
{
    if (!rubberBand_)
        return {};
    const QRect band = rubberBand_->geometry();
    const QPoint a = ImagePoint(band.topLeft());
    // The corner one past the band maps to an exclusive edge, which the - 1 below makes inclusive:
    // at zoom 2 a band over x 10 to 19 gives a = 5 and b = 10, so columns 5 to 9; the result is
    // clipped to the image.
    const QPoint b = ImagePoint(band.bottomRight() + QPoint(1, 1));
    const QRect bounds(0, 0, graphic_->Width(), graphic_->Height());
    return QRect(a, b - QPoint(1, 1)).normalized() & bounds;
}

void TImageScrollBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !graphic_->Empty()) {
        switch (mouseMode_) {
        case mmDrag:
            dragging_ = true;
            dragStart_ = pos;
            scrollStart_ = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
            viewport()->setCursor(Qt::ClosedHandCursor);
            break;
        case mmQuickSelect:
        case mmRubberBand:
            // The rubber band is created on first use, as a child of the viewport, and then
            // reused.
            if (!rubberBand_)
                rubberBand_ = new QRubberBand(QRubberBand::Rectangle, viewport());
            selectStart_ = pos;
            rubberBand_->setGeometry(QRect(pos, QSize()));
            rubberBand_->show();
            dragging_ = true;
            break;
        case mmNone: break;
        }
    }
    // The handler gets image coordinates for every button, including presses on an empty image.
    if (OnImageMouseDown) {
        const QPoint p = ImagePoint(pos);
        OnImageMouseDown(event, p.x(), p.y());
    }
}

void TImageScrollBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        if (mouseMode_ == mmDrag) {
            const QPoint moved = pos - dragStart_;
            // The scroll bars clamp these values to their ranges, so dragging past an edge stops
            // there.
            horizontalScrollBar()->setValue(scrollStart_.x() - moved.x());
            verticalScrollBar()->setValue(scrollStart_.y() - moved.y());
        } else if (rubberBand_) {
            rubberBand_->setGeometry(QRect(selectStart_, pos).normalized());
            // Rubber-band mode reports the selection on each move; quick select waits for the
            // release.
            if (mouseMode_ == mmRubberBand && OnRubberbandChange)
                OnRubberbandChange(SelectionInImage());
        }
    }
    if (OnImageMouseMove) {
        const QPoint p = ImagePoint(pos);
        OnImageMouseMove(event, p.x(), p.y());
    }
}

void TImageScrollBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        viewport()->unsetCursor();
        if (mouseMode_ == mmQuickSelect && rubberBand_) {
            rubberBand_->setGeometry(QRect(selectStart_, pos).normalized());
            const QRect rect = SelectionInImage();
            rubberBand_->hide();
            if (!rect.isEmpty() && OnQuickSelect) {
                // The handler gets the selected piece itself, cut out of the image.
                TCropTransform crop;
                // The right and bottom edges are passed as left + width and top + height, one past
                // the selection.
                crop.SetRectangle(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                                  graphic_->Width(), graphic_->Height());
                TDibGraphic piece;
                crop.ApplyOnDest(*graphic_, piece);
                // piece is a local, so it is destroyed when the handler returns.
                OnQuickSelect(this, &piece, rect);
            }
        }
    }
    if (OnImageMouseUp) {
        const QPoint p = ImagePoint(pos);
        OnImageMouseUp(event, p.x(), p.y());
    }
}
