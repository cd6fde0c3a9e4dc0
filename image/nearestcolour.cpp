#include "image/nearestcolour.h"

#include <algorithm>
#include <climits>

TRgbToPaletteConverter::TRgbToPaletteConverter(const TMaxLogPalette &palette) : palette_(palette)
{
    for (Slot &slot : cache_)
        slot = {0, -1};
}

int16_t TRgbToPaletteConverter::NearestIndex(uint32_t rgb)
{
    Slot &slot = cache_[rgb % kCacheSlots];
    if (slot.index >= 0 && slot.colour == rgb) {
        ++hits_;
        return slot.index;
    }
    ++misses_;
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int32_t best = 2147483647;
    int16_t answer = 0;
    const int count = std::min<int>(palette_.palNumEntries, 256);
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry &e = palette_.palPalEntry[i];
        const int dr = r - e.peRed, dg = g - e.peGreen, db = b - e.peBlue;
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            answer = int16_t(i);
            if (d == 0)
                break;
        }
    }
    slot = {rgb, answer};
    return answer;
}

TNearestColourTable::TNearestColourTable(const TMaxLogPalette &palette)
    : count_(std::min<int>(palette.palNumEntries, 256)), first_(32768, -1), size_(32768, 0),
      recentColour_(kRecent, 0xFFFFFFFFu), recentIndex_(kRecent, 0)
{
    for (int i = 0; i < count_; ++i) {
        colours_[i][0] = palette.palPalEntry[i].peRed;
        colours_[i][1] = palette.palPalEntry[i].peGreen;
        colours_[i][2] = palette.palPalEntry[i].peBlue;
        // An entry repeating an earlier one never wins: ties go to the lower
        // index. A short palette padded with black holds hundreds of them.
        repeated_[i] = false;
        for (int j = 0; j < i && !repeated_[i]; ++j)
            repeated_[i] = std::equal(colours_[i], colours_[i] + 3, colours_[j]);
    }
}

void TNearestColourTable::Build(int cell)
{
    const int low[3] = {(cell & 31) << 3, ((cell >> 5) & 31) << 3, ((cell >> 10) & 31) << 3};
    int nearest[256];
    int bestFarthest = INT_MAX;
    for (int i = 0; i < count_; ++i) {
        int near = 0, far = 0;
        for (int c = 0; c < 3; ++c) {
            const int v = colours_[i][c], lo = low[c], hi = low[c] + 7;
            const int dNear = v < lo ? lo - v : v > hi ? v - hi : 0;
            const int dFar = std::max(std::abs(v - lo), std::abs(v - hi));
            near += dNear * dNear;
            far += dFar * dFar;
        }
        nearest[i] = near;
        bestFarthest = std::min(bestFarthest, far);
    }
    first_[size_t(cell)] = int32_t(candidates_.size());
    uint8_t order[256];
    int n = 0;
    for (int i = 0; i < count_; ++i)
        if (nearest[i] <= bestFarthest && !repeated_[i])
            order[n++] = uint8_t(i);
    std::stable_sort(order, order + n, [&](uint8_t a, uint8_t b) { return nearest[a] < nearest[b]; });
    for (int k = 0; k < n; ++k) {
        candidates_.push_back(order[k]);
        cellDistance_.push_back(nearest[order[k]]);
    }
    size_[size_t(cell)] = uint16_t(candidates_.size() - size_t(first_[size_t(cell)]));
}

int TNearestColourTable::Search(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const int cell = (r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10);
    if (first_[size_t(cell)] < 0)
        Build(cell);
    const uint8_t *list = candidates_.data() + first_[size_t(cell)];
    const int32_t *bound = cellDistance_.data() + first_[size_t(cell)];
    const int n = size_[size_t(cell)];
    if (n == 1)
        return list[0];
    int answer = 0, best = INT_MAX;
    for (int k = 0; k < n && bound[k] <= best; ++k) {
        const int i = list[k];
        const int dr = r - colours_[i][0], dg = g - colours_[i][1], db = b - colours_[i][2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < best || (d == best && i < answer)) {
            best = d;
            answer = i;
        }
    }
    return answer;
}
