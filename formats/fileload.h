#pragma once
// Reading an image file by its extension, the one way the program, the page
// viewer and the command-line tools all open files.
//
//   int n = GraphicFileImageCount("scan.tif");
//   auto page = LoadGraphicFile("scan.tif", 2);   // the second image
//   auto all = LoadGraphicFile("scan.tif", 0);    // every image, as frames
#include "image/dibgraphic.h"

#include <QString>

#include <functional>
#include <memory>

// The number of images in the file: what its registered class counts, 1 for
// an extension without a class. Raises when the file cannot be opened.
int GraphicFileImageCount(const QString &fileName);

// The file read by the class registered for its extension: image imageIndex
// (from 1), or with 0 every image as frames, the first one shown. A file of
// an unregistered extension is read by Qt's readers within the image memory
// limit into a plain TDibGraphic; what they cannot read raises
// EInvalidGraphic "<file name>: <reader's reason>".
std::unique_ptr<TDibGraphic> LoadGraphicFile(const QString &fileName, int imageIndex);

// The same two for a file's bytes already in memory (or on any stream, from
// its position on): the class registered for fileName's extension reads them,
// exactly as it reads the file. Only for an extension a class is registered
// for (GraphicClassForFile); raises CreateGraphicForFile's error otherwise.
int GraphicStreamImageCount(const QString &fileName, TStream &stream);
std::unique_ptr<TDibGraphic> LoadGraphicStream(const QString &fileName, TStream &stream, int imageIndex);

// Reads the images of the file one after the other, each handed to visit with
// its index (from 1) and dropped before the next is read, and answers their
// number. The file is opened once and all its images are read by one
// graphic, so a reader that indexes its file (TIFF) walks it once. Raises as
// GraphicFileImageCount and LoadGraphicFile.
int VisitGraphicFileImages(const QString &fileName, const std::function<void(int, const TDibGraphic &)> &visit);
