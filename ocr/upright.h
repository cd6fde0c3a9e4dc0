#pragma once
// TUprightTransform: turns a page that lies on its side or upside down the
// right way up (ocr/orientation.h), by whole quarter turns that keep every
// pixel, its format, palette and resolution. A page whose orientation cannot
// be told is copied unchanged.
//
//   TUprightTransform t;          // loads the detection model on first use
//   t.ApplyOnDest(scan, upright);
//   t.Measured.Degrees            // the turn it made
#include "ocr/orientation.h"
#include "transforms/transform.h"

#include <memory>

class TUprightTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TUprightTransform";
    const char *ClassName() const override { return StaticClassName; }

    // What the last run found.
    TOrientation Measured;

    // Raises EVantrelError for an empty source, EOcrError when the model
    // cannot be loaded. Progress: 0, the quarter turn's, 100.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;

private:
    std::unique_ptr<TOrientationDetector> detector_;
};
