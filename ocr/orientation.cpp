#include "ocr/orientation.h"

#include "image/dibgraphic.h"
#include "ocr/pix.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>

TOrientationDetector::TOrientationDetector(const QString &dataPath) : api_(std::make_unique<tesseract::TessBaseAPI>())
{
    const QByteArray path = dataPath.toUtf8();
    // The orientation model exists for the older engine only.
    if (api_->Init(dataPath.isEmpty() ? nullptr : path.constData(), "osd", tesseract::OEM_TESSERACT_ONLY) != 0)
        throw EOcrError("Cannot load Tesseract's orientation data (osd)");
    api_->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    // "Too few characters" on a page without text is an answer, not news.
    api_->SetVariable("debug_file", "/dev/null");
}

TOrientationDetector::~TOrientationDetector()
{
    if (api_)
        api_->End();
}

TOrientation TOrientationDetector::Detect(const TDibGraphic &page)
{
    TOrientation result;
    if (page.Empty())
        return result;
    PixPtr pix = ToPix(page);
    // Letters are found as well at half of a 300-dpi scan, in a quarter of
    // the time.
    if (pixGetXRes(pix.get()) >= 240) {
        Pix *half = pixGetDepth(pix.get()) == 1 ? pixScaleToGray2(pix.get()) : pixScaleAreaMap2(pix.get());
        if (half) {
            pixSetResolution(half, pixGetXRes(pix.get()) / 2, pixGetYRes(pix.get()) / 2);
            pix.reset(half);
        }
    }
    api_->SetImage(pix.get());
    int degrees = 0;
    float confidence = 0, scriptConfidence = 0;
    const char *script = nullptr;
    // False: too few characters to tell anything.
    const bool told = api_->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    api_->Clear();
    if (!told)
        return result;
    // Tesseract answers how far the page is turned clockwise; turning on to
    // the next whole turn undoes it.
    result.Degrees = (360 - ((degrees % 360) + 360) % 360) % 360;
    result.Confidence = confidence;
    result.Script = script ? QString::fromUtf8(script) : QString();
    result.Found = result.Confidence >= kMinConfidence;
    if (!result.Found)
        result.Degrees = 0;
    return result;
}
