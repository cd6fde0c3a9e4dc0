#pragma once
// TImageTransform: the base of every whole-image operation.
//
// Create the transform, set its public parameters and OnProgress, then either
// transform an image in place or build the result into another image:
//
//   TAntiAliasTransform t;
//   t.OnProgress = [](TImageTransform *, uint8_t percent) { ... };
//   t.ApplyOnDest(source, dest);   // source is left as it was
//   t.Apply(image);                // in place, through a temporary image
//
// A run reports 0 first, then one report per row (or column), then 100, and
// never hands the same percentage to the handler twice in a row. A run cannot
// be cancelled; an exception from the handler ends it.
#include "image/dibgraphic.h"
#include "image/progress.h"

#include <cstdint>

class TImageTransform {
public:
    static constexpr const char *StaticClassName = "TImageTransform";
    // Starts each run so that the first report always reaches the handler.
    static constexpr uint8_t kNoPercentYet = 255;

    TImageTransform() = default;
    virtual ~TImageTransform() = default;
    TImageTransform(const TImageTransform &) = delete;
    TImageTransform &operator=(const TImageTransform &) = delete;

    virtual const char *ClassName() const { return StaticClassName; }

    // In place: ApplyOnDest into a temporary image, then Assign it back.
    virtual void Apply(TDibGraphic &graphic);
    // Builds the result of source into dest; dest's previous content is
    // discarded. source and dest may be one image: the run then works in
    // place, as Apply. The base raises EVantrelError
    // "Method "ApplyOnDest" not implemented for <class> class".
    virtual void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest);

    TTransformProgressEvent OnProgress;
    // Last percentage handed to OnProgress in the current run.
    uint8_t ReportedPercent = kNoPercentYet;

protected:
    // ReportProgress on this transform's handler, remembering the answer.
    void Report(int64_t current, int64_t low, int64_t high)
    {
        ReportedPercent = ReportProgress(this, current, low, ReportedPercent, high, OnProgress);
    }
    void BeginRun() { ReportedPercent = kNoPercentYet; }
    // An ApplyOnDest that builds its result into a new image starts here:
    // when source and dest are one image, the
    // result cannot be built over the pixels it is read from, so this runs
    // the transform in place (through a temporary image, as Apply) and
    // answers true; the caller then returns.
    bool RanInPlace(const TDibGraphic &source, TDibGraphic &dest);
    // Raises EVantrelError "Cannot transform an empty image" for an image
    // without pixels, before anything is changed.
    static void RequirePixels(const TDibGraphic &source);
};
