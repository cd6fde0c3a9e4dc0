#pragma once
// The invisible text layer over a page's image: each word drawn in text
// render mode 3 (neither filled nor stroked) exactly over its box, so a PDF
// reader finds, selects and copies it, while the page shows only the image.
//
// The words are set in small Type 3 fonts whose every glyph is empty: a font
// holds up to 255 characters of the document, each code mapped back to its
// character by the font's ToUnicode map. Any script works (Thai included)
// without embedding a real font, and copying gives the words back exactly.
#include <QRect>
#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <string>
#include <vector>

// One word of a page: its text and its box in the page image's pixels (x to
// the right, y down from the top).
struct TPdfWord {
    QString Text;
    QRect Box;
};

// A page in points: pixels to points on each axis, and the image's height.
struct TPdfPageGeometry {
    double PointsPerPixelX = 0.24;
    double PointsPerPixelY = 0.24;
    int HeightPixels = 0;
};

class TTextLayerFonts {
public:
    explicit TTextLayerFonts(QPDF &pdf);

    // The content operators that put the words, in the order given (which is
    // the order they are copied in), over their boxes. Each font they use is
    // added to fontResources (a page's /Font dictionary).
    std::string WordsContent(const std::vector<TPdfWord> &words, const TPdfPageGeometry &page,
                             QPDFObjectHandle fontResources);
    // Writes the widths, encodings and ToUnicode maps of the fonts made;
    // call once after the last page.
    void Finish();

private:
    struct Font {
        QPDFObjectHandle dict;
        std::vector<char32_t> characters; // code = index + 1
    };
    // The font and code of a character, making either when new.
    std::pair<int, int> CodeOf(char32_t c);
    QPDFObjectHandle NewFont();

    QPDF &pdf_;
    QPDFObjectHandle glyph_;
    std::vector<Font> fonts_;
    std::map<char32_t, std::pair<int, int>> codes_;
};
