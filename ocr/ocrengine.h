#pragma once
// Reading the words on a page with Tesseract 5, in this process.
//
//   TOcrEngine engine;                       // Thai and English
//   TOcrResult page = engine.Read(image);     // any TDibGraphic
//   for (const TOcrWord &w : page.Words) ... w.Text, w.Box, w.Confidence
//
// One engine reads one page at a time; a thread that reads makes its own
// engine (Tesseract's models are loaded once per engine, which takes about a
// second, so keep the engine for many pages).
#include <QRect>
#include <QString>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/error.h"

class TDibGraphic;

namespace tesseract {
class TessBaseAPI;
}

// The engine could not start (no language data) or failed on a page.
class EOcrError : public Exception {
public:
    using Exception::Exception;
};

// One word as read: its text, its box in image pixels (x from the left, y
// from the top) and the engine's confidence, 0..100.
struct TOcrWord {
    QString Text;
    QRect Box;
    float Confidence = 0;

    bool operator==(const TOcrWord &) const = default;
};

// What was read on one page. Text is the engine's whole text (lines ended by
// "\n", blocks by an empty line); Words are in reading order.
struct TOcrResult {
    QString Text;
    std::vector<TOcrWord> Words;
    QString Engine;    // "tesseract 5.3.0"
    QString Languages; // "tha+eng"
};

// Reading was stopped by the caller.
class EOcrCancelled : public EOcrError {
public:
    EOcrCancelled() : EOcrError("Reading the page was stopped") {}
};

class TOcrEngine {
public:
    // languages as Tesseract names them; dataPath empty: the installed data.
    // Raises EOcrError when the language data cannot be loaded.
    explicit TOcrEngine(const QString &languages = QStringLiteral("tha+eng"), const QString &dataPath = QString());
    ~TOcrEngine();
    TOcrEngine(const TOcrEngine &) = delete;
    TOcrEngine &operator=(const TOcrEngine &) = delete;

    // Reads a page of any pixel format at its resolution (300 dpi when it
    // has none). Raises EOcrError when the engine fails, EOcrCancelled when
    // stop became true while reading (the engine checks it often).
    TOcrResult Read(const TDibGraphic &image, const std::atomic<bool> *stop = nullptr);

    QString Languages() const { return languages_; }
    // "tesseract 5.3.0": what stored text records as its engine.
    static QString Version();

    // Tesseract's own handle, for callers that need more of it (orientation
    // detection): valid for the engine's life, do not End() it.
    tesseract::TessBaseAPI &Api() { return *api_; }

private:
    QString languages_;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};
