#pragma once
// Cleaning pages as they come from the scanner: the three choices a user
// keeps between runs, and the cleaner that applies them page by page.
//
//   TPageCleaning cleaning = ReadPageCleaning(settings);   // [Scan] group
//   TPageCleaner cleaner(cleaning);
//   for each scanned page: if (cleaner.Clean(page)) keep it
//   cleaner.LeftOut()     // blank pages not kept
//
// With every choice off (the default) Clean keeps every page exactly as it
// came. Otherwise a page is first tested for blank (and left out when the
// user asked so), then turned upright, then straightened.
#include "image/blankpage.h"

#include <QString>

#include <memory>

class QSettings;
class TDibGraphic;
class TStraightenTransform;
class TUprightTransform;

struct TPageCleaning {
    bool Straighten = false;
    bool TurnUpright = false;
    bool LeaveOutBlank = false;
    double BlankThreshold = TBlankTest::kDefaultThreshold; // mm² of ink

    bool Any() const { return Straighten || TurnUpright || LeaveOutBlank; }
    bool operator==(const TPageCleaning &) const = default;
};

// The [Scan] group of the per-user settings (StraightenPages,
// TurnPagesUpright, LeaveOutBlankPages, BlankThreshold); defaults for what is
// missing or unreadable.
TPageCleaning ReadPageCleaning(QSettings &settings);
void WritePageCleaning(QSettings &settings, const TPageCleaning &cleaning);

// The message that ends a scan that left blank pages out: how many pages
// were kept and how many blank ones were left out, in Thai.
QString LeftOutMessage(int kept, int leftOut);

class TPageCleaner {
public:
    explicit TPageCleaner(const TPageCleaning &cleaning);
    ~TPageCleaner();
    TPageCleaner(const TPageCleaner &) = delete;
    TPageCleaner &operator=(const TPageCleaner &) = delete;

    // Cleans page in place; false when it is blank and to be left out.
    // Raises what the operations raise (EOcrError without the orientation
    // model).
    bool Clean(TDibGraphic &page);
    int Kept() const { return kept_; }
    int LeftOut() const { return leftOut_; }

private:
    TPageCleaning cleaning_;
    std::unique_ptr<TUprightTransform> upright_; // made on the first page: it loads a model
    int kept_ = 0;
    int leftOut_ = 0;
};
