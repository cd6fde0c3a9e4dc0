/*
 * Draws pages that look scanned on 8-bit grey QImages and converts them into TDibGraphic pages.
 * Sheet gives white paper, the Draw functions paint content with QPainter, and the Add functions
 * lay scanner noise over it, some writing straight into scan lines. Every random function takes
 * the caller's std::mt19937, so a fixed seed and a fixed order of calls give the same sheet each
 * run. ToPage comes last: it copies the sheet into a new page, so later drawing on the QImage does
 * not reach that page.
 */
#include "tests/clean/pagemaker.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>

namespace {

const char *const kThaiWords[] = {
    "สำนักงาน", "เอกสาร", "ประชุม", "ผู้จัดการ", "ฝ่ายบัญชี", "ใบแจ้งหนี้", "กรุงเทพมหานคร", "ตามที่", "ได้รับ",
    "จดหมาย", "เรื่อง", "ขอเชิญ", "คณะกรรมการ", "งบประมาณ", "ประจำปี", "พิจารณา", "อนุมัติ", "เพื่อทราบ",
    "ลงนาม", "วันที่", "เดือน", "สัญญา", "ผู้ซื้อ", "ผู้ขาย", "จำนวนเงิน", "บาท", "ถ้วน", "ใบเสร็จรับเงิน"};
const char *const kEnglishWords[] = {
    "office", "document", "meeting", "manager", "accounts", "invoice", "Bangkok", "regarding", "received",
    "letter", "subject", "invite", "committee", "budget", "annual", "consider", "approve", "notice",
    "signed", "date", "month", "contract", "buyer", "seller", "amount", "baht", "total", "receipt"};
// Both word tables hold this many entries, and Word wraps by it: word 30 is entry 2.
constexpr int kWords = 28;

QString Word(TScript script, int n)
{
    return QString::fromUtf8(script == TScript::Thai ? kThaiWords[n % kWords] : kEnglishWords[n % kWords]);
}

QFont TextFont(TScript script, int dpi, double points = 12)
{
    QFont font(script == TScript::Thai ? QStringLiteral("Loma") : QStringLiteral("DejaVu Serif"));
    // Points to pixels at this resolution: 12 pt at 150 dpi is 12 * 150 / 72 = 25 pixels.
    font.setPixelSize(int(std::lround(points * dpi / 72)));
    return font;
}

// Millimetres to pixels: 20 mm at 150 dpi is 118.1 pixels.
double Mm(int dpi, double mm) { return mm * dpi / 25.4; }

} // namespace

QImage Sheet(int width, int height)
{
    // One byte per pixel, which AddSpeckle, AddShowThrough and ToPage rely on when they index scan
    // lines directly.
    QImage sheet(width, height, QImage::Format_Grayscale8);
    sheet.fill(255);
    return sheet;
}

void DrawText(QImage &sheet, int dpi, TScript script, double degrees, int lines, int firstWord)
{
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Moving to the centre, turning, then moving back makes the turn pivot on the middle of the
    // sheet rather than its top-left corner.
    p.translate(sheet.width() / 2.0, sheet.height() / 2.0);
    p.rotate(degrees);
    p.translate(-sheet.width() / 2.0, -sheet.height() / 2.0);
    p.setFont(TextFont(script, dpi));
    p.setPen(Qt::black);
    const double margin = Mm(dpi, 20);
    const double lineHeight = p.fontMetrics().height() * 1.5;
    const int maxLines = lines > 0 ? lines : int((sheet.height() - 2 * margin) / lineHeight);
    int word = firstWord;
    // A fixed count of lines is centred about the middle. A full page starts one line below the
    // top margin, because drawText's y is the baseline.
    double y = lines > 0 ? sheet.height() / 2.0 - lines * lineHeight / 2 : margin + lineHeight;
    for (int line = 0; line < maxLines; ++line, y += lineHeight) {
        QString text;
        // Paragraph ends leave short lines, as real letters have.
        const double share = line % 7 == 6 ? 0.4 : 1.0;
        // The word counter carries over from line to line, so the text runs on. If a line's first
        // word is already too wide, the line stays empty and that word is tried again on the next
        // line.
        while (p.fontMetrics().horizontalAdvance(text + Word(script, word)) < (sheet.width() - 2 * margin) * share)
            text += Word(script, word++) + QLatin1Char(' ');
        p.drawText(QPointF(margin, y), text.trimmed());
    }
}

void DrawOneLine(QImage &sheet, int dpi, TScript script) { DrawText(sheet, dpi, script, 0, 1); }

void DrawSignature(QImage &sheet, int dpi, std::mt19937 &random)
{
    std::uniform_real_distribution<double> jitter(-1, 1);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    // Round caps soften the ends of the 0.5 mm stroke.
    p.setPen(QPen(QColor(20, 20, 60), Mm(dpi, 0.5), Qt::SolidLine, Qt::RoundCap));
    // The start point is 55 % across and 75 % down, which keeps the strokes in the lower right.
    const double x0 = sheet.width() * 0.55, y0 = sheet.height() * 0.75;
    QPainterPath path(QPointF(x0, y0));
    // There are six cubic strokes, each ending 8 mm right of the last, 48 mm in all. At 150 dpi
    // that runs from x 682 to about 965. The control points rise 8 to 16 mm and drop 5 to 11 mm,
    // so each stroke loops.
    for (int i = 1; i <= 6; ++i) {
        const double x = x0 + i * Mm(dpi, 8);
        path.cubicTo(QPointF(x - Mm(dpi, 6), y0 - Mm(dpi, 12 + 4 * jitter(random))),
                     QPointF(x - Mm(dpi, 2), y0 + Mm(dpi, 8 + 3 * jitter(random))),
                     QPointF(x, y0 + Mm(dpi, 2 * jitter(random))));
    }
    p.drawPath(path);
}

void DrawStamp(QImage &sheet, int dpi)
{
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), Mm(dpi, 0.8)));
    const QPointF centre(sheet.width() * 0.3, sheet.height() * 0.4);
    // A radius of 15 mm gives the 30 mm ring. The word's 26 by 10 mm box below is centred inside
    // it.
    p.drawEllipse(centre, Mm(dpi, 15), Mm(dpi, 15));
    QFont font = TextFont(TScript::Thai, dpi, 10);
    p.setFont(font);
    p.drawText(QRectF(centre.x() - Mm(dpi, 13), centre.y() - Mm(dpi, 5), Mm(dpi, 26), Mm(dpi, 10)),
               Qt::AlignCenter, QString::fromUtf8("ได้รับแล้ว"));
}

void AddSpeckle(QImage &sheet, std::mt19937 &random, int count, int largest)
{
    // The upper bounds keep a square of up to `largest` pixels inside the sheet, since px + dx is
    // at most width - 1.
    std::uniform_int_distribution<int> x(0, sheet.width() - largest), y(0, sheet.height() - largest),
        size(1, largest);
    // Dots are dark greys between 0 and 90.
    std::uniform_int_distribution<int> shade(0, 90);
    for (int i = 0; i < count; ++i) {
        // Mostly single dots, one in four of any size up to the largest.
        const int px = x(random), py = y(random), s = i % 4 == 0 ? size(random) : 1;
        const auto level = uchar(shade(random));
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx)
                sheet.scanLine(py + dy)[px + dx] = level;
    }
}

void AddPunchHoles(QImage &sheet, int dpi, std::mt19937 &random)
{
    // The hole diameter is 5.5 to 7 mm, and its centre is set in 8 to 14 mm from the left edge.
    std::uniform_real_distribution<double> diameter(5.5, 7), inset(8, 14);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(15, 15, 15));
    const double d = Mm(dpi, diameter(random));
    const double x = Mm(dpi, inset(random));
    // Two holes 80 mm apart about the middle of the left edge, sometimes four.
    const bool four = random() % 3 == 0;
    const double mid = sheet.height() / 2.0;
    // Two holes use the first two offsets. Four add ±120 mm, which at 150 dpi puts centres at
    // about 168 and 1586 on a 1754-pixel page.
    const double gaps[] = {-40, 40, -120, 120};
    for (int i = 0; i < (four ? 4 : 2); ++i)
        p.drawEllipse(QPointF(x, mid + Mm(dpi, gaps[i])), d / 2, d / 2);
}

void AddDarkBorders(QImage &sheet, int dpi, std::mt19937 &random)
{
    // Border depth is 1 to 8 mm, and its far end differs by up to ±3 mm. The far end is clamped at
    // zero so it never goes negative.
    std::uniform_real_distribution<double> depth(1, 8), slant(-3, 3);
    QPainter p(&sheet);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 25, 25));
    const double w = sheet.width(), h = sheet.height();
    // Each edge a dark wedge of uneven depth, as a crooked sheet leaves them.
    const double top0 = Mm(dpi, depth(random)), top1 = std::max(0.0, top0 + Mm(dpi, slant(random)));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w, top1), QPointF(0, top0)}));
    const double left0 = Mm(dpi, depth(random)), left1 = std::max(0.0, left0 + Mm(dpi, slant(random)));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(left0, 0), QPointF(left1, h), QPointF(0, h)}));
    // About half the sheets also get right and bottom bands of even depth.
    if (random() % 2) {
        const double right = Mm(dpi, depth(random));
        p.drawRect(QRectF(w - right, 0, right, h));
        const double bottom = Mm(dpi, depth(random));
        p.drawRect(QRectF(0, h - bottom, w, bottom));
    }
}

void AddShowThrough(QImage &sheet, int dpi, TScript script, int level)
{
    QImage back = Sheet(sheet.width(), sheet.height());
    // The back is a whole page of text turned 0.4 degrees. It is mirrored left to right, as seen
    // through the paper, and then shrunk to a quarter and grown back with smooth scaling to blur
    // it.
    DrawText(back, dpi, script, 0.4);
    back = back.mirrored(true, false).scaled(sheet.width() / 4, sheet.height() / 4, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation)
               .scaled(sheet.width(), sheet.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The back's black shows as grey `level` on white.
    for (int y = 0; y < sheet.height(); ++y) {
        uchar *row = sheet.scanLine(y);
        const uchar *b = back.constScanLine(y);
        for (int x = 0; x < sheet.width(); ++x)
            row[x] = uchar(std::min<int>(row[x], level + (b[x] * (255 - level)) / 255));
    }
}

std::unique_ptr<TDibGraphic> ToPage(const QImage &sheet, TImageFormat format, int dpi)
{
    auto page = std::make_unique<TDibGraphic>();
    // The resolution is stored as 16-bit, so both directions get dpi.
    page->NewImage(sheet.width(), sheet.height(), format, nullptr, uint16_t(dpi), uint16_t(dpi));
    for (int y = 0; y < sheet.height(); ++y) {
        const uchar *in = sheet.constScanLine(y);
        uint8_t *out = page->ScanLine(y);
        // Bit 7 of byte x >> 3 is the leftmost pixel: x = 10 sets 0x20 in byte 1. Only light
        // pixels get a set bit; dark ones keep what the new image holds.
        if (format == ifBlackWhite) {
            for (int x = 0; x < sheet.width(); ++x)
                if (in[x] >= 128)
                    out[x >> 3] = uint8_t(out[x >> 3] | (0x80 >> (x & 7)));
        } else if (format == ifGray256) {
            // The default palette of 256 greys: entry i is grey i.
            std::memcpy(out, in, size_t(sheet.width()));
        } else {
            // The 16-grey index is the top four bits: grey 200 becomes 12.
            for (int x = 0; x < sheet.width(); ++x)
                page->SetPixelIndex(x, y, in[x] >> 4);
        }
    }
    return page;
}
