#pragma once
// borvane-admin's commands on the words of the pages:
//
//   add-pages ARCHIVE CABINET FOLDER FILE...   files the images of FILEs (every
//                                              page of a multi-page file) as new
//                                              pages of FOLDER in CABINET
//   ocr ARCHIVE [--all]                        reads every page without current
//                                              text (every page with --all)
//   search ARCHIVE [--exact] QUERY...          one line per page found: cabinet,
//                                              folder, page in folder, snippet
//   upgrade ARCHIVE                            adds the page text tables to an
//                                              archive made before them
//
// ARCHIVE is the program folder holding TAMBRA.GDB; with --server
// HOST[/PORT]:DATABASE (log-in from ISC_USER / ISC_PASSWORD) it is left out.
#include <QString>
#include <QStringList>

bool IsTextCommand(const QString &command);
// args starts with the command; server is the --server value or empty.
// Returns the process status; raises on the engine's errors.
int RunTextCommand(const QString &server, const QStringList &args);
