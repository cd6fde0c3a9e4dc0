#pragma once
// A page image as the filing store keeps it: the bytes of a BMP file, the
// way the page viewer stores pages, written and read without a file.
#include "image/dibgraphic.h"

#include <QByteArray>

#include <memory>

// Raises EVantrelError for an empty image.
QByteArray PageImageBytes(const TDibGraphic &image);
// Raises the BMP reader's errors for bytes that are not a BMP file.
std::unique_ptr<TDibGraphic> PageImageFromBytes(const QByteArray &bytes);
