#include "pdf/textlayer.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

// Every glyph is 500 units wide in a 1000-unit em whose box reaches 200
// below the baseline and 800 above it.
constexpr int kGlyphWidth = 500;
constexpr double kDescent = 0.2;
constexpr int kCodesPerFont = 255;

std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string FontName(int index) { return "/T" + std::to_string(index); }

std::string Hex(unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// UTF-16BE hex of one character, a surrogate pair beyond the basic plane.
std::string Utf16Hex(char32_t c)
{
    if (c < 0x10000)
        return Hex(unsigned(c), 4);
    const char32_t v = c - 0x10000;
    return Hex(unsigned(0xD800 + (v >> 10)), 4) + Hex(unsigned(0xDC00 + (v & 0x3FF)), 4);
}

std::string ToUnicodeMap(const std::vector<char32_t> &characters)
{
    std::string map = "/CIDInit /ProcSet findresource begin\n"
                      "12 dict begin\n"
                      "begincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n"
                      "/CMapType 2 def\n"
                      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // At most 100 entries between one beginbfchar and its endbfchar.
    for (size_t first = 0; first < characters.size(); first += 100) {
        const size_t n = std::min<size_t>(100, characters.size() - first);
        map += std::to_string(n) + " beginbfchar\n";
        for (size_t i = first; i < first + n; ++i)
            map += "<" + Hex(unsigned(i + 1), 2) + "> <" + Utf16Hex(characters[i]) + ">\n";
        map += "endbfchar\n";
    }
    map += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return map;
}

} // namespace

TTextLayerFonts::TTextLayerFonts(QPDF &pdf) : pdf_(pdf) {}

QPDFObjectHandle TTextLayerFonts::NewFont()
{
    // The one glyph of every font, made with the first: advance only, nothing drawn.
    if (fonts_.empty())
        glyph_ = pdf_.makeIndirectObject(
            QPDFObjectHandle::newStream(&pdf_, std::to_string(kGlyphWidth) + " 0 0 0 0 0 d1\n"));
    QPDFObjectHandle font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type3"
                                                    " /FontBBox [0 -200 500 800]"
                                                    " /FontMatrix [0.001 0 0 0.001 0 0]"
                                                    " /Resources << >> >>");
    font.replaceKey("/CharProcs", QPDFObjectHandle::newDictionary({{"/g", glyph_}}));
    return pdf_.makeIndirectObject(font);
}

std::pair<int, int> TTextLayerFonts::CodeOf(char32_t c)
{
    if (auto it = codes_.find(c); it != codes_.end())
        return it->second;
    if (fonts_.empty() || fonts_.back().characters.size() == kCodesPerFont)
        fonts_.push_back(Font{NewFont(), {}});
    Font &font = fonts_.back();
    font.characters.push_back(c);
    const std::pair<int, int> code{int(fonts_.size() - 1), int(font.characters.size())};
    codes_.emplace(c, code);
    return code;
}

namespace {

// The vertical span of each word's line. Readers put text in lines by its
// baseline and size, and a word box follows its own ink (a Thai word with a
// tone mark stands taller than its neighbour, a lone vowel sign lower), so
// each word is set on the line it belongs to: words in reading order share a
// line while each overlaps the line so far by half its own height and goes on
// to the right.
std::vector<std::pair<int, int>> LineSpans(const std::vector<TPdfWord> &words)
{
    std::vector<std::pair<int, int>> spans(words.size());
    size_t first = 0;
    int top = 0, bottom = 0, right = 0;
    for (size_t i = 0; i <= words.size(); ++i) {
        const QRect *box = i < words.size() ? &words[i].Box : nullptr;
        const bool sameLine = box && i > first
                              && std::min(bottom, box->bottom() + 1) - std::max(top, box->top()) >= box->height() / 2
                              && box->left() >= right - box->height();
        if (!sameLine) {
            for (size_t j = first; j < i; ++j)
                spans[j] = {top, bottom};
            if (!box)
                break;
            first = i;
            top = box->top();
            bottom = box->bottom() + 1;
        } else {
            top = std::min(top, box->top());
            bottom = std::max(bottom, box->bottom() + 1);
        }
        right = box->right() + 1;
    }
    return spans;
}

// A gap between two words of a line narrower than this share of the line's
// height is no space (a space is about a quarter of an em, the line some 1.2
// to 1.6 ems high).
constexpr double kJoinedGap = 0.18;

// OCR cuts Thai, which has no spaces between words, into pieces with hair
// gaps between them (even inside one sara am); readers would take those for
// spaces. Pieces of one line less than a space apart become one word.
std::vector<TPdfWord> JoinHairGaps(const std::vector<TPdfWord> &words)
{
    const std::vector<std::pair<int, int>> lines = LineSpans(words);
    std::vector<TPdfWord> joined;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && !joined.empty() && lines[i] == lines[i - 1]) {
            TPdfWord &last = joined.back();
            const int gap = words[i].Box.left() - (last.Box.right() + 1);
            if (gap < (lines[i].second - lines[i].first) * kJoinedGap && words[i].Box.left() >= last.Box.left()) {
                last.Text += words[i].Text;
                last.Box = last.Box.united(words[i].Box);
                continue;
            }
        }
        joined.push_back(words[i]);
    }
    return joined;
}

// The text as readers should copy it: NFC, and sara am as one character where
// OCR gives nikhahit and sara aa (a tone mark between them goes first), so a
// reader's search for a typed word finds it.
QString ReaderText(const QString &text)
{
    static const QRegularExpression saraAm(QStringLiteral("\u0E4D([\u0E48-\u0E4B]?)\u0E32"));
    QString t = text.normalized(QString::NormalizationForm_C);
    t.replace(saraAm, QStringLiteral("\\1\u0E33"));
    return t;
}

} // namespace

std::string TTextLayerFonts::WordsContent(const std::vector<TPdfWord> &words, const TPdfPageGeometry &page,
                                          QPDFObjectHandle fontResources)
{
    std::string out;
    const std::vector<TPdfWord> joined = JoinHairGaps(words);
    const std::vector<std::pair<int, int>> lines = LineSpans(joined);
    for (size_t i = 0; i < joined.size(); ++i) {
        const TPdfWord &word = joined[i];
        const QList<uint> text = ReaderText(word.Text).toUcs4();
        if (text.isEmpty() || word.Box.width() <= 0 || word.Box.height() <= 0)
            continue;
        const auto [lineTop, lineBottom] = lines[i];
        const double height = (lineBottom - lineTop) * page.PointsPerPixelY;
        const double width = word.Box.width() * page.PointsPerPixelX;
        const double left = word.Box.left() * page.PointsPerPixelX;
        const double bottom = (page.HeightPixels - lineBottom) * page.PointsPerPixelY;
        // The size makes the em as tall as the box; the horizontal scaling
        // stretches the word's advance to the box's width.
        const double natural = double(text.size()) * kGlyphWidth / 1000.0 * height;
        out += "BT 3 Tr " + Number(100.0 * width / natural) + " Tz 1 0 0 1 " + Number(left) + " "
               + Number(bottom + kDescent * height) + " Tm";
        int current = -1;
        std::string run;
        auto flush = [&] {
            if (!run.empty())
                out += " <" + run + "> Tj";
            run.clear();
        };
        for (uint c : text) {
            const auto [font, code] = CodeOf(char32_t(c));
            if (font != current) {
                flush();
                out += " " + FontName(font) + " " + Number(height) + " Tf";
                if (!fontResources.hasKey(FontName(font)))
                    fontResources.replaceKey(FontName(font), fonts_[font].dict);
                current = font;
            }
            run += Hex(unsigned(code), 2);
        }
        flush();
        out += " ET\n";
    }
    return out;
}

void TTextLayerFonts::Finish()
{
    for (Font &font : fonts_) {
        const int n = int(font.characters.size());
        QPDFObjectHandle widths = QPDFObjectHandle::newArray();
        QPDFObjectHandle differences = QPDFObjectHandle::newArray();
        differences.appendItem(QPDFObjectHandle::newInteger(1));
        for (int i = 0; i < n; ++i) {
            widths.appendItem(QPDFObjectHandle::newInteger(kGlyphWidth));
            differences.appendItem(QPDFObjectHandle::newName("/g"));
        }
        font.dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(1));
        font.dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(n));
        font.dict.replaceKey("/Widths", widths);
        QPDFObjectHandle encoding = QPDFObjectHandle::newDictionary();
        encoding.replaceKey("/Type", QPDFObjectHandle::newName("/Encoding"));
        encoding.replaceKey("/Differences", differences);
        font.dict.replaceKey("/Encoding", encoding);
        font.dict.replaceKey("/ToUnicode", pdf_.makeIndirectObject(
                                               QPDFObjectHandle::newStream(&pdf_, ToUnicodeMap(font.characters))));
    }
}
