// The marked boxes of TImageScrollBox: a transparent widget over the view's
// viewport that draws them after the image has been painted, so the image's
// own painting is not touched. It follows the viewport's size and repaints
// with it (scrolling and zooming repaint the viewport, and so its children).
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "imageview/imagescrollbox.h"

class TMarkOverlay : public QWidget {
public:
    explicit TMarkOverlay(TImageScrollBox &view) : QWidget(view.viewport()), view_(view)
    {
        setObjectName(QStringLiteral("MarkOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(view.viewport()->rect());
        view.viewport()->installEventFilter(this);
        show();
    }

    std::vector<QRect> Boxes;
    int Current = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == view_.viewport() && event->type() == QEvent::Resize)
            setGeometry(view_.viewport()->rect());
        return false;
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (Boxes.empty() || view_.Graphic()->Empty())
            return;
        QPainter painter(this);
        painter.setClipRect(event->rect());
        for (int i = 0; i < int(Boxes.size()); ++i) {
            const bool current = i == Current;
            const QRect r = view_.ViewportRectOf(Boxes[i]);
            if (!r.intersects(event->rect()))
                continue;
            // Yellow like a highlighter; the current one orange and outlined
            // more strongly, so it can be told apart at any zoom.
            painter.fillRect(r, current ? QColor(255, 140, 0, 110) : QColor(255, 220, 0, 90));
            painter.setPen(QPen(current ? QColor(230, 90, 0, 230) : QColor(200, 160, 0, 180), current ? 2 : 1));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    TImageScrollBox &view_;
};

void TImageScrollBox::SetMarkedBoxes(std::vector<QRect> boxes, int current)
{
    if (!marks_) {
        if (boxes.empty())
            return;
        marks_ = new TMarkOverlay(*this);
    }
    marks_->Boxes = std::move(boxes);
    marks_->Current = current >= 0 && current < int(marks_->Boxes.size()) ? current : -1;
    marks_->update();
}

const std::vector<QRect> &TImageScrollBox::MarkedBoxes() const
{
    static const std::vector<QRect> none;
    return marks_ ? marks_->Boxes : none;
}

int TImageScrollBox::CurrentMark() const { return marks_ ? marks_->Current : -1; }

void TImageScrollBox::SetCurrentMark(int current)
{
    if (marks_)
        SetMarkedBoxes(std::move(marks_->Boxes), current);
}

QRect TImageScrollBox::ViewportRectOf(const QRect &imageRect) const
{
    // The scale the image is drawn at, from the sizes themselves, so the
    // boxes meet the pixels whatever the rounding of the zoom.
    const QRect image = ImageRectInViewport();
    const TDibGraphic *g = Graphic();
    if (image.isEmpty() || g->Empty())
        return {};
    const double sx = double(image.width()) / g->Width();
    const double sy = double(image.height()) / g->Height();
    const int l = int(std::floor(imageRect.left() * sx)), t = int(std::floor(imageRect.top() * sy));
    const int r = int(std::ceil((imageRect.left() + imageRect.width()) * sx));
    const int b = int(std::ceil((imageRect.top() + imageRect.height()) * sy));
    return QRect(QPoint(l, t), QSize(std::max(1, r - l), std::max(1, b - t))).translated(image.topLeft());
}

void TImageScrollBox::ScrollToImageRect(const QRect &imageRect)
{
    const QRect r = ViewportRectOf(imageRect);
    if (r.isEmpty())
        return;
    const QRect view = viewport()->rect();
    const int margin = 40;
    auto follow = [](QScrollBar *bar, int low, int high, int size, int margin) {
        // Only what is out of sight is scrolled to, as a text editor does.
        if (low < margin)
            bar->setValue(bar->value() + low - margin);
        else if (high > size - margin)
            bar->setValue(bar->value() + std::min(low - margin, high - size + margin));
    };
    follow(horizontalScrollBar(), r.left(), r.right() + 1, view.width(), margin);
    follow(verticalScrollBar(), r.top(), r.bottom() + 1, view.height(), margin);
}
