#pragma once
// TBlankTest: whether a scanned page is blank.
//
// The page's ink (image/ink.h, which already leaves faint show-through from
// the back of the sheet as paper) is gathered in cells of about a third of a
// millimetre and joined into blots of touching cells. Blots that a blank
// sheet picks up in the scanner are then set aside:
//   - dark borders: of blots that reach the edge of the scan only the part
//     more than 15 mm in from every edge counts, and blots that lie wholly
//     within EdgeMargin of an edge do not count;
//   - punch holes: round, filled blots of a hole's size near an edge;
//   - speckle: blots of less ink than SpeckleArea.
// The score is the ink left, in square millimetres of the page; the page is
// blank when it stays below Threshold. A line of text or a signature holds
// tens of square millimetres of ink, a blank page with its noise none.
//
//   TBlankTest test;
//   test.Threshold = 2.0;
//   TBlankVerdict v = test.Judge(page);   // v.Blank, v.Score
//
// The resolution of the page gives its millimetres; a page without one is
// taken as A4 wide.
#include "image/dibgraphic.h"

struct TBlankVerdict {
    bool Blank = true;
    double Score = 0; // square millimetres of ink that count
};

class TBlankTest {
public:
    static constexpr double kDefaultThreshold = 2.0;

    double Threshold = kDefaultThreshold; // mm²
    double SpeckleArea = 0.25;            // mm²; smaller blots are speckle
    double EdgeMargin = 3.0;              // mm

    // An empty image is blank with score 0.
    TBlankVerdict Judge(const TDibGraphic &page) const;
};
