#include "ocr/ocrengine.h"

#include "image/dibgraphic.h"
#include "ocr/pix.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace {

// Tesseract hands out new[]-allocated text.
QString TakeText(char *utf8)
{
    QString s = QString::fromUtf8(utf8 ? utf8 : "");
    delete[] utf8;
    return s;
}

bool Stopped(void *stop, int /*words*/) { return static_cast<const std::atomic<bool> *>(stop)->load(); }

} // namespace

TOcrEngine::TOcrEngine(const QString &languages, const QString &dataPath)
    : languages_(languages), api_(std::make_unique<tesseract::TessBaseAPI>())
{
    QByteArray path = dataPath.toUtf8();
    QByteArray langs = languages.toUtf8();
    if (api_->Init(dataPath.isEmpty() ? nullptr : path.constData(), langs.constData(), tesseract::OEM_LSTM_ONLY) != 0)
        throw EOcrError("Cannot load the OCR language data \"" + langs.toStdString() + "\"");
    // The page as one column of lines of any size, not cut into blocks
    // first: the block finder takes a row of Thai tone marks and upper
    // vowels for a line of its own and reads the line under it without
    // them (or reads it as Latin letters). A page of columns or a table is
    // then read across, row by row, which keeps every word whole.
    api_->SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    // A grey or colour page is cut to black and white by Otsu's threshold
    // tile by tile (Leptonica's adaptive Otsu) instead of one threshold for
    // the whole page: thin strokes and small marks in a lighter part of the
    // page keep their pixels. A black-and-white page is read as it is.
    api_->SetVariable("thresholding_method", "1");
    // Tesseract's progress notes ("Detected 11 diacritics") are not ours to print.
    api_->SetVariable("debug_file", "/dev/null");
}

TOcrEngine::~TOcrEngine()
{
    if (api_)
        api_->End();
}

QString TOcrEngine::Version() { return QStringLiteral("tesseract ") + QString::fromLatin1(tesseract::TessBaseAPI::Version()); }

TOcrResult TOcrEngine::Read(const TDibGraphic &image, const std::atomic<bool> *stop)
{
    PixPtr pix = ToPix(image);
    api_->SetImage(pix.get());
    api_->SetSourceResolution(pixGetXRes(pix.get()));
    tesseract::ETEXT_DESC monitor;
    if (stop) {
        monitor.cancel = &Stopped;
        monitor.cancel_this = const_cast<std::atomic<bool> *>(stop);
    }
    int rc = api_->Recognize(stop ? &monitor : nullptr);
    if (stop && stop->load()) {
        api_->Clear();
        throw EOcrCancelled();
    }
    if (rc != 0) {
        api_->Clear();
        throw EOcrError("The OCR engine could not read the page");
    }
    TOcrResult result;
    result.Engine = Version();
    result.Languages = languages_;
    result.Text = TakeText(api_->GetUTF8Text());
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_WORD))
                continue;
            TOcrWord w;
            w.Text = TakeText(it->GetUTF8Text(tesseract::RIL_WORD));
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            w.Box = QRect(left, top, right - left, bottom - top);
            w.Confidence = it->Confidence(tesseract::RIL_WORD);
            if (!w.Text.isEmpty())
                result.Words.push_back(std::move(w));
        } while (it->Next(tesseract::RIL_WORD));
    }
    api_->Clear();
    return result;
}
