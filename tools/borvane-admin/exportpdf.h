#pragma once
// borvane-admin export-pdf: a stored folder's pages as one searchable PDF.
#include <QStringList>

// args after "export-pdf":
//   FOLDER|--server HOST[/PORT]:DATABASE CABINET FOLDER OUT.pdf
//   [--password PASSWORD] [--jpeg-quality Q | --lossless]
// A folder kept under a password is exported only with that password.
// Returns the process status (0 done, 1 failed, 2 bad usage).
int RunExportPdf(QStringList args);
