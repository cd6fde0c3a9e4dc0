#pragma once
// TOrientationDetector: whether a page lies turned by a quarter, a half or
// three quarters, from Tesseract's orientation and script detection (which
// knows Thai script as well as Latin).
//
//   TOrientationDetector detector;           // loads the detection model once
//   TOrientation o = detector.Detect(page);
//   if (o.Found) turn the page clockwise by o.Degrees
//
// A page with too little text for a sure answer is reported not found, so it
// is left as it is.
#include <QString>

#include <memory>

#include "ocr/ocrengine.h"

class TDibGraphic;

struct TOrientation {
    // Whether the answer is sure enough to act on.
    bool Found = false;
    // The clockwise turn that brings the page upright: 0, 90, 180 or 270.
    int Degrees = 0;
    // Tesseract's confidence in the orientation, and the script it saw.
    float Confidence = 0;
    QString Script;
};

class TOrientationDetector {
public:
    // Below this confidence the page is not turned.
    static constexpr float kMinConfidence = 2.0f;

    // dataPath empty: the installed tessdata. Raises EOcrError when the
    // orientation model ("osd") cannot be loaded.
    explicit TOrientationDetector(const QString &dataPath = QString());
    ~TOrientationDetector();
    TOrientationDetector(const TOrientationDetector &) = delete;
    TOrientationDetector &operator=(const TOrientationDetector &) = delete;

    // Any pixel format; an empty page or one without text is not found.
    TOrientation Detect(const TDibGraphic &page);

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};
