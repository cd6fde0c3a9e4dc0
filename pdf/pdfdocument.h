#pragma once
// TPdfDocument: page images (and the words on them) into one PDF file.
//
//   TPdfDocument doc(options);
//   doc.AddPage(image, words);          // once per page, in order
//   doc.Save("out.pdf", info);          // or Bytes(info)
//
// Each page is as large as its image at the image's resolution (300 dpi when
// it has none), and the image fills it pixel for pixel; a page longer than
// PDF readers take (200 inches) is measured in a larger /UserUnit. The file
// structure, streams and compression are qpdf's; pages are coded as they are
// added, so only coded pages are held in memory.
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

#include "pdf/pageimage.h"
#include "pdf/textlayer.h"

class TDibGraphic;

struct TPdfInfo {
    QString Title;
    QString Author;
    QDateTime Created; // invalid: the moment the file is written
    QDateTime Modified; // invalid: as Created
};

// Resolution a page without one is taken at.
constexpr int kPdfDefaultDpi = 300;

class TPdfDocument {
public:
    explicit TPdfDocument(const TPdfImageOptions &options = {});
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument &) = delete;
    TPdfDocument &operator=(const TPdfDocument &) = delete;

    // Adds the page; words (possibly none) become its invisible text layer.
    // Raises EPdfError for an empty image or a coder's failure.
    void AddPage(const TDibGraphic &page, const std::vector<TPdfWord> &words = {});
    // The same for a page already coded by EncodePageImage with Options()
    // (on another thread, say).
    void AddPage(const TPdfImage &image, const std::vector<TPdfWord> &words = {});
    const TPdfImageOptions &Options() const;
    int PageCount() const;

    // The whole file. Call once, after the last page.
    QByteArray Bytes(const TPdfInfo &info);
    // Writes the whole file under a temporary name beside fileName and renames
    // it into place, so a failure leaves no half-written file (and an older
    // file of that name untouched). Raises EPdfError.
    void Save(const QString &fileName, const TPdfInfo &info);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
