// The metafile player's clip region: what exclude, intersect, offset and the
// saved states leave visible, and pictures that cut their clip thousands of
// times (which must play, with every hole the clip can hold).
#include "formats/metafile/metafilegraphic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// A placeable WMF of 96 units an inch, so one unit is one pixel on a 96-dpi
// target, that selects a black brush, runs `clip` and then fills the whole
// picture with a rectangle (drawn in black over the white background).
class WmfBuilder {
public:
    explicit WmfBuilder(int side) : side_(side)
    {
        Record(0x020B, {0, 0});                         // SetWindowOrg
        Record(0x020C, {int16_t(side), int16_t(side)}); // SetWindowExt
        Record(0x02FC, {0, 0, 0, 0});                   // CreateBrushIndirect: solid, black
        Record(0x012D, {0});                            // SelectObject 0
    }
    // left, top, right, bottom as the records give them (reversed in the record).
    void Exclude(int l, int t, int r, int b) { Record(0x0415, {int16_t(b), int16_t(r), int16_t(t), int16_t(l)}); }
    void Intersect(int l, int t, int r, int b) { Record(0x0416, {int16_t(b), int16_t(r), int16_t(t), int16_t(l)}); }
    void Offset(int dx, int dy) { Record(0x0220, {int16_t(dy), int16_t(dx)}); }
    void SaveDc() { Record(0x001E, {}); }
    void RestoreDc() { Record(0x0127, {-1}); }
    void FillAll() { Record(0x041B, {int16_t(side_), int16_t(side_), 0, 0}); }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint16_t> words = body_;
        words.push_back(3), words.push_back(0), words.push_back(0); // end of file
        std::vector<uint8_t> out;
        auto put16 = [&](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
        auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
        const uint16_t placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(side_), uint16_t(side_), 96, 0, 0};
        uint16_t checksum = 0;
        for (uint16_t w : placeable)
            checksum ^= w;
        for (uint16_t w : placeable)
            put16(w);
        put16(checksum);
        put16(1), put16(9), put16(0x300);
        put32(uint32_t(9 + words.size()));
        put16(1), put32(maxRecord_), put16(0);
        for (uint16_t w : words)
            put16(w);
        return out;
    }

private:
    void Record(uint16_t function, std::vector<int16_t> params)
    {
        const uint32_t size = uint32_t(3 + params.size());
        maxRecord_ = std::max(maxRecord_, size);
        body_.push_back(uint16_t(size)), body_.push_back(uint16_t(size >> 16)), body_.push_back(function);
        for (int16_t p : params)
            body_.push_back(uint16_t(p));
    }

    int side_;
    uint32_t maxRecord_ = 0;
    std::vector<uint16_t> body_;
};

void Play(const WmfBuilder &wmf, TMetaFileGraphic &g)
{
    TMemoryStream in{wmf.Build()};
    g.LoadImageFromStream(in, 1);
}

bool White(const TDibGraphic &g, int x, int y) { return g.GetPixelRgb(x, y) == 0xFFFFFFu; }
bool Black(const TDibGraphic &g, int x, int y) { return g.GetPixelRgb(x, y) == 0x000000u; }

} // namespace

TEST(MetafileClip, ExcludeIntersectOffsetAndSavedStates)
{
    struct Case {
        const char *name;
        std::function<void(WmfBuilder &)> clip;
        std::vector<std::pair<int, int>> white, black;
    };
    const Case cases[] = {
        {"exclude leaves a hole",
         [](WmfBuilder &w) { w.Exclude(20, 20, 40, 40); },
         {{25, 25}, {39, 39}},
         {{10, 10}, {45, 30}, {60, 60}}},
        {"intersect keeps only the rectangle",
         [](WmfBuilder &w) { w.Intersect(50, 50, 70, 70); },
         {{10, 10}, {75, 60}},
         {{55, 55}, {69, 69}}},
        {"exclude inside intersect",
         [](WmfBuilder &w) { w.Intersect(10, 10, 90, 90), w.Exclude(40, 40, 60, 60); },
         {{5, 5}, {50, 50}, {95, 95}},
         {{20, 20}, {70, 70}}},
        {"offset moves the clip",
         [](WmfBuilder &w) { w.Intersect(0, 0, 20, 20), w.Offset(30, 40); },
         {{10, 10}, {29, 50}},
         {{35, 45}, {49, 59}}},
        {"a restored state takes its clip back",
         [](WmfBuilder &w) { w.SaveDc(), w.Exclude(20, 20, 40, 40), w.RestoreDc(); },
         {},
         {{25, 25}, {60, 60}}},
        // The state saved with a hole comes back with it after the clip changed.
        {"a restored state brings its hole back",
         [](WmfBuilder &w) {
             w.Exclude(20, 20, 40, 40), w.SaveDc(), w.Intersect(0, 0, 10, 10), w.FillAll(), w.RestoreDc();
         },
         {{25, 25}},
         {{5, 5}, {60, 60}}},
    };
    for (const Case &c : cases) {
        WmfBuilder wmf(100);
        c.clip(wmf);
        wmf.FillAll();
        TMetaFileGraphic g;
        Play(wmf, g);
        ASSERT_EQ(g.Width(), 100) << c.name;
        for (auto [x, y] : c.white)
            EXPECT_TRUE(White(g, x, y)) << c.name << " at " << x << ", " << y;
        for (auto [x, y] : c.black)
            EXPECT_TRUE(Black(g, x, y)) << c.name << " at " << x << ", " << y;
    }
}

// Thousands of distinct small holes: every one of 2,000 is kept, and a picture
// of 6,000 (more rectangles than a clip region holds) still plays, with the
// holes the clip can hold and the fill around them.
TEST(MetafileClip, ThousandsOfExcludedRectanglesPlay)
{
    for (const int holes : {2000, 6000}) {
        const int perRow = 200;
        const int side = 8 * perRow;
        WmfBuilder wmf(side);
        for (int i = 0; i < holes; ++i) {
            const int x = (i % perRow) * 8 + 2, y = (i / perRow) * 8 + 2;
            wmf.Exclude(x, y, x + 3 + i % 3, y + 3 + i % 2);
        }
        wmf.FillAll();
        TMetaFileGraphic g;
        Play(wmf, g);
        ASSERT_EQ(g.Width(), side);
        int kept = 0;
        for (int i = 0; i < holes && (i / perRow) * 8 + 3 < side; ++i) {
            const int x = (i % perRow) * 8 + 2, y = (i / perRow) * 8 + 2;
            kept += White(g, x + 1, y + 1);
            EXPECT_TRUE(Black(g, x - 1, y - 1)) << holes << ": around hole " << i;
        }
        if (holes == 2000)
            EXPECT_EQ(kept, holes);
        else
            EXPECT_GE(kept, 2000) << "the first holes are kept";
    }
}
