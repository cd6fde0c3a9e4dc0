/*
 * Detects the page's orientation, then copies an upright or undecided page unchanged, reporting 0
 * and 100 percent, or rotates it by the measured quarter turns, passing on the rotation's progress
 * as its own.
 */
#include "ocr/upright.h"

#include "transforms/rotate.h"

void TUprightTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    RequirePixels(source);
    // Created on the first run and kept, so the model loads once per transform.
    if (!detector_)
        detector_ = std::make_unique<TOrientationDetector>();
    Measured = detector_->Detect(source);
    if (!Measured.Found || Measured.Degrees == 0) {
        BeginRun();
        Report(0, 0, 100);
        dest.Assign(&source);
        Report(100, 0, 100);
        return;
    }
    TRotateTransform turn;
    turn.Degrees = Measured.Degrees;
    turn.OnProgress = [this](TImageTransform *, uint8_t percent) {
        if (OnProgress)
            OnProgress(this, percent);
    };
    turn.ApplyOnDest(source, dest);
}
