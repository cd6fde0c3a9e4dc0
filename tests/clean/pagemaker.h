#pragma once
// Pages made to look scanned, for the page-cleaning tests and benchmarks:
// text in Thai or English drawn at a known angle, and blank sheets with the
// noise a scanner adds (speckle, punch holes, dark borders, show-through).
// Drawing needs a QGuiApplication (fonts).
#include "image/dibgraphic.h"

#include <QImage>
#include <QString>

#include <memory>
#include <random>

enum class TScript { Thai, English };

// An empty sheet of paper: 8-bit grey, white.
QImage Sheet(int width, int height);
// Lines of running text, 12 pt at dpi, over the sheet's margins, turned
// clockwise by degrees about the centre; `lines` 0 fills the page.
void DrawText(QImage &sheet, int dpi, TScript script, double degrees, int lines = 0, int firstWord = 0);
// One line of text across the middle.
void DrawOneLine(QImage &sheet, int dpi, TScript script);
// A handwritten-looking signature, ink 0.5 mm wide, in the lower half.
void DrawSignature(QImage &sheet, int dpi, std::mt19937 &random);
// A round office stamp 30 mm across: ring and a word, mid-grey as a red stamp
// turns grey.
void DrawStamp(QImage &sheet, int dpi);

// Scanner noise on a blank sheet. Speckle: dark dots of 1 to `largest`
// pixels across.
void AddSpeckle(QImage &sheet, std::mt19937 &random, int count, int largest = 2);
void AddPunchHoles(QImage &sheet, int dpi, std::mt19937 &random);
void AddDarkBorders(QImage &sheet, int dpi, std::mt19937 &random);
// The back's text, mirrored and blurred, its black showing as grey `level`.
void AddShowThrough(QImage &sheet, int dpi, TScript script, int level = 185);

// The sheet as a page: 1-bit (black below half brightness) or 256 greys, at dpi.
std::unique_ptr<TDibGraphic> ToPage(const QImage &sheet, TImageFormat format, int dpi);
