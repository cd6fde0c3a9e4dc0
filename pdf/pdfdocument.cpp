#include "pdf/pdfdocument.h"
#include "image/dibgraphic.h"
#include "pdf/pdferror.h"

#include <QSaveFile>
#include <QTimeZone>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::shared_ptr<Buffer> ToBuffer(const std::string &bytes)
{
    auto buffer = std::make_shared<Buffer>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer->getBuffer());
    return buffer;
}

std::shared_ptr<Buffer> Deflate(const std::string &bytes)
{
    Pl_Buffer out("deflated");
    Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    flate.finish();
    return out.getBufferSharedPointer();
}

QPDFObjectHandle ColourSpace(const TPdfImage &image)
{
    if (image.Palette.empty())
        return QPDFObjectHandle::newName(image.Components == 3 ? "/DeviceRGB" : "/DeviceGray");
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/Indexed"), QPDFObjectHandle::newName("/DeviceRGB"),
                                       QPDFObjectHandle::newInteger(long(image.Palette.size() / 3) - 1),
                                       QPDFObjectHandle::newString(image.Palette)});
}

QPDFObjectHandle ImageObject(QPDF &pdf, const TPdfImage &image)
{
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.Width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.Height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(image.BitsPerComponent));
    dict.replaceKey("/ColorSpace", ColourSpace(image));
    // The pixels are shown as they are, never smoothed.
    dict.replaceKey("/Interpolate", QPDFObjectHandle::newBool(false));
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    switch (image.Coding) {
    case TPdfImageCoding::Group4: {
        // 1 bits were coded black; a decoded 1 is index 1 of the colour space.
        QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
        parms.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
        parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(image.Width));
        parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(image.Height));
        parms.replaceKey("/BlackIs1", QPDFObjectHandle::newBool(true));
        stream.replaceStreamData(ToBuffer(image.Data), QPDFObjectHandle::newName("/CCITTFaxDecode"), parms);
        break;
    }
    case TPdfImageCoding::Jpeg:
        stream.replaceStreamData(ToBuffer(image.Data), QPDFObjectHandle::newName("/DCTDecode"),
                                 QPDFObjectHandle::newNull());
        break;
    case TPdfImageCoding::Flate:
        stream.replaceStreamData(Deflate(image.Data), QPDFObjectHandle::newName("/FlateDecode"),
                                 QPDFObjectHandle::newNull());
        break;
    }
    QPDFObjectHandle streamDict = stream.getDict();
    for (const std::string &key : dict.getKeys())
        streamDict.replaceKey(key, dict.getKey(key));
    return pdf.makeIndirectObject(stream);
}

// "D:YYYYMMDDHHmmSS+HH'mm'", the date form of a PDF document's information.
std::string PdfDate(const QDateTime &when)
{
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return "D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + zone;
}

std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

double PointsPerPixel(uint16_t dpi) { return 72.0 / (dpi ? dpi : kPdfDefaultDpi); }

// PDF readers take no page side longer than 14,400 units (200 inches of the
// default unit of 1/72 inch). A longer page (a long strip at 300 dpi, or a
// page whose resolution is a few dots per inch) gets a larger unit instead:
// the smallest whole number of points per unit that brings both sides within
// the limit, so that the page keeps its size in readers that honour the unit
// and is shown that many times smaller, still whole and unresampled, by those
// that do not.
constexpr double kPdfMaxPageUnits = 14400;

int UnitPoints(double widthPoints, double heightPoints)
{
    const double longest = std::max(widthPoints, heightPoints);
    return longest <= kPdfMaxPageUnits ? 1 : int(std::ceil(longest / kPdfMaxPageUnits));
}

} // namespace

struct TPdfDocument::Impl {
    explicit Impl(const TPdfImageOptions &o) : options(o)
    {
        pdf.emptyPDF();
        fonts = std::make_unique<TTextLayerFonts>(pdf);
    }
    TPdfImageOptions options;
    QPDF pdf;
    std::unique_ptr<TTextLayerFonts> fonts;
    int pages = 0;
    bool largeUnits = false; // a page has a /UserUnit (PDF 1.6)
    bool written = false;
};

TPdfDocument::TPdfDocument(const TPdfImageOptions &options) : d_(std::make_unique<Impl>(options)) {}

TPdfDocument::~TPdfDocument() = default;

int TPdfDocument::PageCount() const { return d_->pages; }

const TPdfImageOptions &TPdfDocument::Options() const { return d_->options; }

void TPdfDocument::AddPage(const TDibGraphic &page, const std::vector<TPdfWord> &words)
{
    if (d_->written)
        throw EPdfError("A written PDF file takes no more pages");
    AddPage(EncodePageImage(page, d_->options), words);
}

void TPdfDocument::AddPage(const TPdfImage &image, const std::vector<TPdfWord> &words)
{
    if (d_->written)
        throw EPdfError("A written PDF file takes no more pages");
    QPDF &pdf = d_->pdf;
    const int unit = UnitPoints(image.Width * PointsPerPixel(image.XDpi), image.Height * PointsPerPixel(image.YDpi));
    // Everything on the page below is in units of `unit` points.
    TPdfPageGeometry geometry;
    geometry.PointsPerPixelX = PointsPerPixel(image.XDpi) / unit;
    geometry.PointsPerPixelY = PointsPerPixel(image.YDpi) / unit;
    geometry.HeightPixels = image.Height;
    const double width = image.Width * geometry.PointsPerPixelX;
    const double height = image.Height * geometry.PointsPerPixelY;

    QPDFObjectHandle fontResources = QPDFObjectHandle::newDictionary();
    // Renderers take a page of W points at D dpi as ceil(W * D / 72) pixels
    // and draw an image over device pixels floor(left) .. floor(right) + 1
    // (poppler does both), so where the figures land exactly on whole pixels
    // a rounding error of 1e-14 adds a pixel and resamples the whole page.
    // The page is therefore a millionth short and the image is inset by a
    // hundred-thousandth of it on every side: rendered at its own
    // resolution, each image pixel falls on one device pixel. No reader can
    // see either.
    const double boxWidth = width * (1.0 - 1e-6);
    const double boxHeight = height * (1.0 - 1e-6);
    constexpr double kInset = 1e-5;
    std::string content = "q " + Number(boxWidth * (1 - 2 * kInset)) + " 0 0 " + Number(boxHeight * (1 - 2 * kInset))
                          + " " + Number(boxWidth * kInset) + " " + Number(boxHeight * kInset) + " cm /Im0 Do Q\n";
    content += d_->fonts->WordsContent(words, geometry, fontResources);

    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary({{"/Im0", ImageObject(pdf, image)}}));
    if (!fontResources.getKeys().empty())
        resources.replaceKey("/Font", fontResources);

    QPDFObjectHandle pageDict = QPDFObjectHandle::newDictionary();
    pageDict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    pageDict.replaceKey("/MediaBox",
                        QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                                    QPDFObjectHandle::newReal(Number(boxWidth)),
                                                    QPDFObjectHandle::newReal(Number(boxHeight))}));
    if (unit > 1) {
        pageDict.replaceKey("/UserUnit", QPDFObjectHandle::newInteger(unit));
        d_->largeUnits = true;
    }
    pageDict.replaceKey("/Resources", resources);
    pageDict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(pageDict)), false);
    ++d_->pages;
}

QByteArray TPdfDocument::Bytes(const TPdfInfo &info)
{
    if (d_->written)
        throw EPdfError("A PDF file is written once");
    d_->written = true;
    QPDF &pdf = d_->pdf;
    d_->fonts->Finish();
    const QDateTime created = info.Created.isValid() ? info.Created : QDateTime::currentDateTime();
    const QDateTime modified = info.Modified.isValid() ? info.Modified : created;
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.Title.toStdString()));
    dict.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.Author.toStdString()));
    dict.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Borvane"));
    dict.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfDate(created)));
    dict.replaceKey("/ModDate", QPDFObjectHandle::newString(PdfDate(modified)));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(dict));
    // Readers show the title rather than the file's name.
    pdf.getRoot().replaceKey("/ViewerPreferences",
                             QPDFObjectHandle::parse("<< /DisplayDocTitle true >>"));

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Coded images pass through as they are; the page contents and maps are
    // compressed; small objects go into object streams.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(true);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setDeterministicID(true);
    if (d_->largeUnits)
        writer.setMinimumPDFVersion("1.6");
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
}

void TPdfDocument::Save(const QString &fileName, const TPdfInfo &info)
{
    const QByteArray bytes = Bytes(info);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EPdfError("Cannot write " + fileName.toStdString() + ": " + file.errorString().toStdString());
}
