#pragma once
// Reading the pages that need it, one at a time, on any number of desks.
//
//   TOcrEngine engine;
//   TPageReader reader(db, engine, decode, DeskName());
//   while (!stop && reader.ReadNext(&stop)) {}
//
// ReadNext claims the next page without current text in the store (new,
// written since it was read, or marked by MarkAllForReading), so that no
// other desk reads it, reads its image and stores the text. A page whose
// image bytes are still those its text was read from is not read again.
// A claim is given back when reading is stopped; a page that could not be
// read keeps its claim, so it is tried again (by any desk) once the lease
// has run out, as is the page of a desk that died while reading.
#include "ocr/ocrengine.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TIBDatabase;

// Turns a page's stored bytes into an image (the store does not know the
// file formats; the program and the tools pass their BMP reader).
using TPageDecoder = std::function<std::unique_ptr<TDibGraphic>(const QByteArray &)>;

// This desk and process, as claims name it ("host/user/pid").
QString DeskName();

class TPageReader {
public:
    TPageReader(TIBDatabase &db, TOcrEngine &engine, TPageDecoder decode, QString desk);

    enum class TOutcome { NoneLeft, Read, Unchanged, Gone, Failed, Stopped };
    // Claims and reads one page. stop, when set while reading, ends the
    // reading at once (the claim is given back, the page is read later).
    TOutcome ReadNext(const std::atomic<bool> *stop = nullptr);

    // The page the last ReadNext claimed, and why reading it failed.
    int DocNo() const { return docNo_; }
    int PageNo() const { return pageNo_; }
    QString Error() const { return error_; }
    int WordsRead() const { return wordsRead_; }

    int LeaseSeconds = 600;

    // Pages without current text (including those other desks are reading).
    static int PagesLeft(TIBDatabase &db);
    // Makes every page with text due for reading again.
    static void MarkAllForReading(TIBDatabase &db);

private:
    TIBDatabase &db_;
    TOcrEngine &engine_;
    TPageDecoder decode_;
    QString desk_;
    int docNo_ = 0, pageNo_ = 0, wordsRead_ = 0;
    QString error_;
};
