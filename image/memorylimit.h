#pragma once
// The one limit on image memory, for Borvane's own readers and Qt's alike.
#include <cstddef>

// Largest pixel block NewImage will allocate (default 1 GiB). A file header
// that asks for more gets "CreateDibSection failed" before any allocation.
size_t ImageMemoryLimit();
void SetImageMemoryLimit(size_t bytes);

class QByteArray;
class QImage;
class QImageReader;

// Reads through one of Qt's readers held to the image memory limit: a picture
// that would need more comes back null, the reader's error says why. Every
// use of Qt's readers goes through here.
QImage ReadWithinMemoryLimit(QImageReader &reader);
// The same for a file's bytes in memory, in the given format ("BMP", "PNG").
QImage ReadWithinMemoryLimit(const QByteArray &bytes, const char *format);
