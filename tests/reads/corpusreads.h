#pragma once
// What every image file of the test corpus reads as, one line per image:
//
//   file  image  class  width  height  format  x-dpi  y-dpi  result
//
// file is relative to the corpus folder (tests/data), image counts from 1,
// format is the pixel format's name (ifColor16), and result is either
//   sha256:<hex>  over the visible bytes of each row, top row first (the
//                 bytes that hold pixels, unused bits of a row's last byte
//                 zeroed), then red, green, blue of each palette entry; or
//   error:<exception class>:<message>  with class, sizes and format "-".
// Covered are the files whose extension has a registered class, in path
// order; lines are tab-separated, the first line names the columns.
#include <QString>
#include <QStringList>

class TDibGraphic;

// The hash of the result column for an image that was read.
QString ImageDigest(const TDibGraphic &image);

// The lines for every covered file below corpus (the header line first).
// The formats must be registered and a Qt GUI application must exist (text
// in metafiles needs its font database).
QStringList CorpusReads(const QString &corpus);

// The table as committed, split into lines (empty when there is none).
QStringList ReadTable(const QString &path);
bool WriteTable(const QString &path, const QStringList &lines);
