#pragma once
// Registration of the file formats with the graphic format registry: the one
// place every format is made known, used by the program, the page viewer and
// the command-line tools.
//
// Each format adds its Register...() call to RegisterStartupFormats() in
// formats.cpp, in the start-up order TIFF, JPEG, PCX, DCX, Targa, PNG (the
// order of the file-dialog filter). The BMP class follows them; its
// registration tests first, so the page viewer's own test-before-register of
// "BMP" adds no second entry.

#include "image/dibgraphic.h"

// Called once by the program when it starts, before it opens image files.
void RegisterStartupFormats();
// What the page viewer adds each time it opens, each only when no class is
// registered yet for its extension: "BMP", then "ICO", then "WMF" and "EMF".
// Opening the viewer again adds nothing.
void RegisterViewerFormats();
// Every format: the start-up ones, then the viewer's. For programs that have
// no main window and no viewer (the command-line tools).
void RegisterAllFormats();
// Shutdown: drops the registrations.
void UnregisterFormats();

// Whether reading a file of this class needs a QGuiApplication: metafiles
// draw their text with the application's font database and icons draw through
// QPainter, and files without a class (nullptr) go to Qt's own readers and
// their plugins. The codec classes (BMP, PCX, DCX, Targa, TIFF, PNG, JPEG)
// decode into the image memory alone, so a tool that only reads those can
// skip the application's start-up. A class not known here needs one.
bool GraphicClassNeedsGuiApplication(TGraphicClass graphicClass);
