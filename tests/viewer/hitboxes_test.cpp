// Marks on a page follow the page's pixels: each case inks the marked boxes
// on an image, runs the real transform, and finds the ink where the moved
// boxes say.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "image/dibgraphic.h"
#include "transforms/crop.h"
#include "transforms/flip.h"
#include "transforms/negative.h"
#include "transforms/resize.h"
#include "transforms/rotate.h"
#include "transforms/straighten.h"
#include "viewer/hitboxes.h"

namespace {

constexpr int kW = 61, kH = 37; // odd and unequal, so no edge case hides

// Black boxes on white, 8-bit grey.
void Ink(TDibGraphic &g, const std::vector<QRect> &boxes)
{
    g.NewImage(kW, kH, ifGray256, nullptr, 96, 96);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            g.SetPixelIndex(x, y, 255);
    for (const QRect &b : boxes)
        for (int y = b.top(); y <= b.bottom(); ++y)
            for (int x = b.left(); x <= b.right(); ++x)
                g.SetPixelIndex(x, y, 0);
}

// The bounding box of the dark pixels inside area (a moved box, grown by
// one pixel so ink that spilled out is seen).
QRect InkIn(const TDibGraphic &g, const QRect &area)
{
    QRect ink;
    const QRect inside = area.adjusted(-1, -1, 1, 1) & QRect(0, 0, g.Width(), g.Height());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (g.GetPixelIndex(x, y) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

struct Case {
    const char *what;
    std::function<std::unique_ptr<TImageTransform>()> make;
    bool exact; // false: a resize, whose ink may lie a pixel inside the box
};

template <class T> std::function<std::unique_ptr<TImageTransform>()> Plain()
{
    return [] { return std::make_unique<T>(); };
}

std::function<std::unique_ptr<TImageTransform>()> Turn(double degrees)
{
    return [degrees] {
        auto t = std::make_unique<TRotateTransform>();
        t->Degrees = degrees;
        return t;
    };
}

TEST(HitBoxes, FollowTheInkThroughTurnsFlipsCropsAndResizes)
{
    const std::vector<QRect> boxes = {QRect(3, 4, 10, 6), QRect(30, 20, 15, 8), QRect(0, 0, 2, 2),
                                      QRect(kW - 5, kH - 3, 5, 3)};
    const Case cases[] = {
        {"rotate 90", Turn(90), true},
        {"rotate 180", Turn(180), true},
        {"rotate 270", Turn(270), true},
        {"rotate -90 is 270", Turn(-90), true},
        {"rotate 360", Turn(360), true},
        {"flip horizontal", Plain<TFlipHorizontalTransform>(), true},
        {"flip vertical", Plain<TFlipVerticalTransform>(), true},
        {"crop",
         [] {
             auto t = std::make_unique<TCropTransform>();
             t->CutLeft = 5, t->CutTop = 2, t->CutRight = 4, t->CutBottom = 6;
             return t;
         },
         true},
        {"negative", Plain<TNegativeTransform>(), true},
        {"resize to double",
         [] {
             auto t = std::make_unique<TResizeTransform>();
             t->NewWidth = 2 * kW, t->NewHeight = 2 * kH;
             return t;
         },
         false},
        {"resize down",
         [] {
             auto t = std::make_unique<TResizeTransform>();
             t->NewWidth = 40, t->NewHeight = 30;
             return t;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDibGraphic before;
        Ink(before, boxes);
        TDibGraphic after;
        std::unique_ptr<TImageTransform> t = c.make();
        t->ApplyOnDest(before, after);
        const bool negated = dynamic_cast<TNegativeTransform *>(t.get()) != nullptr;
        if (negated)
            TNegativeTransform().Apply(after); // ink is ink again
        const auto moved = BoxesAfter(*t, QSize(kW, kH), QSize(after.Width(), after.Height()), boxes);
        ASSERT_TRUE(moved);
        // Every box still on the page lies exactly on its ink (the crop cuts
        // the corner boxes down or away).
        size_t onPage = 0;
        for (const QRect &b : boxes)
            if (!dynamic_cast<TCropTransform *>(t.get()) || !(b & QRect(5, 2, kW - 9, kH - 8)).isEmpty())
                ++onPage;
        ASSERT_EQ(moved->size(), onPage);
        for (const QRect &m : *moved) {
            EXPECT_TRUE(QRect(0, 0, after.Width(), after.Height()).contains(m)) << m.x() << "," << m.y();
            const QRect ink = InkIn(after, m);
            if (c.exact) {
                EXPECT_EQ(ink, m) << "box " << m.x() << "," << m.y() << " " << m.width() << "x" << m.height();
            } else {
                // Scaled edges are rounded outwards: the ink is inside, and
                // the box is at most a pixel and a scale step larger.
                EXPECT_TRUE(m.contains(ink)) << m.x() << "," << m.y() << " " << m.width() << "x" << m.height()
                                             << " ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                             << ink.height();
                EXPECT_LE(m.width() - ink.width(), 3);
                EXPECT_LE(m.height() - ink.height(), 3);
            }
        }
    }
}

TEST(HitBoxes, AreDroppedWhenPixelsMoveUnpredictably)
{
    const std::vector<QRect> boxes = {QRect(3, 4, 10, 6)};
    const QSize size(kW, kH);
    TRotateTransform arbitrary;
    arbitrary.Degrees = 30;
    EXPECT_FALSE(BoxesAfter(arbitrary, size, QSize(80, 70), boxes));
    TRotateTransform fraction; // a quarter turn by its size, not by its angle
    fraction.Degrees = 90.5;
    EXPECT_FALSE(BoxesAfter(fraction, size, size.transposed(), boxes));
    TStraightenTransform straighten;
    EXPECT_FALSE(BoxesAfter(straighten, size, size, boxes));
    // An empty result (a failed run) keeps nothing either.
    EXPECT_FALSE(BoxesAfter(TFlipHorizontalTransform(), size, QSize(), boxes));
}

} // namespace
