#include "image/nearestcolour.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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

namespace {

// Of the n entries at from (indexes into colours), those that can be nearest
// to some colour of the cube of side colours from low, in the order given,
// into out and their squared distances to the cube into near; returns how
// many. Of the entries, the one whose farthest point of the cube is nearest
// (f) is nearer than every entry whose nearest point of the cube is farther
// than that, and nearer everywhere in the cube than every entry e for which
// the cube lies wholly on f's side of the plane halfway between e and f:
// neither kind is kept.
int KeepCandidates(const uint8_t (*colours)[3], const int low[3], int side, const uint8_t *from, int n, uint8_t *out,
                   int32_t *near)
{
    int32_t nearest[256];
    int32_t bestFarthest = INT_MAX;
    int best = 0;
    for (int k = 0; k < n; ++k) {
        const uint8_t *v = colours[from[k]];
        int32_t dNear = 0, dFar = 0;
        for (int c = 0; c < 3; ++c) {
            const int lo = low[c], hi = low[c] + side - 1;
            const int inside = v[c] < lo ? lo - v[c] : v[c] > hi ? v[c] - hi : 0;
            const int across = std::max(std::abs(v[c] - lo), std::abs(v[c] - hi));
            dNear += inside * inside;
            dFar += across * across;
        }
        nearest[k] = dNear;
        if (dFar < bestFarthest) {
            bestFarthest = dFar;
            best = k;
        }
    }
    // |p - e|^2 - |p - f|^2 = 2 p.(f - e) + |e|^2 - |f|^2, least at a corner
    // of the cube: e can be nearest only where that is at most 0.
    const uint8_t *f = n > 0 ? colours[from[best]] : nullptr;
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        if (nearest[k] > bestFarthest)
            continue;
        const uint8_t *e = colours[from[k]];
        int32_t least = 0;
        for (int c = 0; c < 3; ++c) {
            const int towards = f[c] - e[c];
            least += 2 * towards * (towards > 0 ? low[c] : low[c] + side - 1) + e[c] * e[c] - f[c] * f[c];
        }
        if (least > 0)
            continue;
        out[kept] = from[k];
        near[kept++] = nearest[k];
    }
    return kept;
}

} // namespace

TNearestColourTable::TNearestColourTable(const TMaxLogPalette &palette)
    : count_(std::min<int>(palette.palNumEntries, 256)), cells_(32768), more_(32768, kUnbuilt),
      recentColour_(kRecent, 0xFFFFFFFFu), recentIndex_(kRecent, 0)
{
    for (int i = 0; i < count_; ++i) {
        colours_[i][0] = palette.palPalEntry[i].peRed;
        colours_[i][1] = palette.palPalEntry[i].peGreen;
        colours_[i][2] = palette.palPalEntry[i].peBlue;
        // An entry repeating an earlier one never wins: ties go to the lower
        // index. A short palette padded with black holds hundreds of them.
        bool repeated = false;
        for (int j = 0; j < i && !repeated; ++j)
            repeated = std::equal(colours_[i], colours_[i] + 3, colours_[j]);
        if (!repeated)
            distinct_[distinctCount_++] = uint8_t(i);
    }
    for (int level = 0; level < kLevels; ++level) {
        const size_t blocks = size_t(1) << (3 * (2 + level));
        blocks_[level].first.assign(blocks, -1);
        blocks_[level].size.assign(blocks, 0);
    }
    // A list never starts at 0, which means no list.
    candidates_.push_back({0, 0, 0, 0, 0});
}

const uint8_t *TNearestColourTable::Block(int level, int block, int &size)
{
    TBlocks &blocks = blocks_[level];
    if (blocks.first[size_t(block)] < 0) {
        const int bits = 2 + level, mask = (1 << bits) - 1;
        const int at[3] = {block & mask, (block >> bits) & mask, block >> (2 * bits)};
        const uint8_t *from = distinct_;
        int n = distinctCount_;
        if (level > 0)
            from =
                Block(level - 1, (at[0] >> 1) | ((at[1] >> 1) << (bits - 1)) | ((at[2] >> 1) << (2 * (bits - 1))), n);
        const int side = 64 >> level;
        const int low[3] = {at[0] * side, at[1] * side, at[2] * side};
        uint8_t kept[256];
        int32_t near[256];
        const int k = KeepCandidates(colours_, low, side, from, n, kept, near);
        blocks.first[size_t(block)] = int32_t(blocks.lists.size());
        blocks.size[size_t(block)] = uint16_t(k);
        blocks.lists.insert(blocks.lists.end(), kept, kept + k);
    }
    size = blocks.size[size_t(block)];
    return blocks.lists.data() + blocks.first[size_t(block)];
}

void TNearestColourTable::Build(size_t cell)
{
    const int at[3] = {int(cell & 31), int((cell >> 5) & 31), int(cell >> 10)};
    int n = 0;
    const uint8_t *from = Block(kLevels - 1, (at[0] >> 1) | ((at[1] >> 1) << 4) | ((at[2] >> 1) << 8), n);
    const int low[3] = {at[0] << 3, at[1] << 3, at[2] << 3};
    uint8_t kept[256];
    int32_t near[256];
    const int k = KeepCandidates(colours_, low, 8, from, n, kept, near);
    // Nearest to the cell first (index order among equals): the search of
    // those after the first four stops at the first that cannot beat the best.
    uint8_t order[256];
    for (int j = 0; j < k; ++j) {
        int slot = j;
        for (; slot > 0 && near[order[slot - 1]] > near[j]; --slot)
            order[slot] = order[slot - 1];
        order[slot] = uint8_t(j);
    }
    TCell &four = cells_[cell];
    for (int j = 0; j < 4; ++j) {
        // Fewer than four: the first again, which changes no answer. None
        // (an empty palette): black as entry 0.
        uint32_t packed = 0;
        if (k > 0) {
            const int i = kept[order[j < k ? j : 0]];
            packed = uint32_t(colours_[i][0]) | uint32_t(colours_[i][1]) << 8 | uint32_t(colours_[i][2]) << 16
                     | uint32_t(i) << 24;
        }
        four.candidate[j] = packed;
    }
    more_[cell] = 0;
    if (k > 4) {
        more_[cell] = uint32_t(candidates_.size());
        candidates_.push_back({0, 0, 0, 0, k - 4});
        for (int j = 4; j < k; ++j) {
            const uint8_t *v = colours_[kept[order[j]]];
            candidates_.push_back({v[0], v[1], v[2], kept[order[j]], near[order[j]]});
        }
    }
}

int TNearestColourTable::SearchFurther(size_t cell, int r, int g, int b)
{
    if (more_[cell] == kUnbuilt)
        Build(cell);
    if (more_[cell] == 0)
        return int(FirstFour(cells_[cell], r, g, b) & 0xFF);
    // Recent answers by colour first: a picture with few colours, whose
    // palette crowds many entries into the cells it uses, keeps asking for
    // the same ones.
    const uint32_t rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    const size_t slot = (rgb ^ (rgb >> 9) ^ (rgb >> 17)) & (kRecent - 1);
    if (recentColour_[slot] == rgb)
        return recentIndex_[slot];
    const uint32_t key = FirstFour(cells_[cell], r, g, b);
    int answer = int(key & 0xFF), best = int(key >> 8);
    const TCandidate *list = candidates_.data() + more_[cell];
    const int n = list->bound;
    ++list;
    for (int k = 0; k < n && list[k].bound <= best; ++k) {
        const int dr = r - list[k].red, dg = g - list[k].green, db = b - list[k].blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best || (d == best && list[k].index < answer)) {
            best = d;
            answer = list[k].index;
        }
    }
    recentColour_[slot] = rgb;
    recentIndex_[slot] = uint8_t(answer);
    return answer;
}
