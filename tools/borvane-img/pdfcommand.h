#pragma once
// borvane-img pdf: image files (every image of multi-image files) as the pages
// of one PDF file.
#include <QStringList>

// args after "pdf": OUT.pdf IN... [--jpeg-quality Q | --lossless]. The file's
// title is OUT's name without its extension. Returns the process status
// (0 done, 1 failed, 2 bad usage).
int RunPdfCommand(QStringList args);

// Whether any input is read by a class that draws (metafiles) or by Qt's
// readers, which need the application object.
bool PdfCommandNeedsGuiApplication(int argc, char **argv);
