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
