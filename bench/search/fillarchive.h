#pragma once
// The archive bench_search measures: pages of made-up Thai office text in
// folders of 100 pages, stored through the store's own calls.
#include "bench/ocr/thaitext.h"
#include "ocr/ocrengine.h"

#include <QString>

#include <random>
#include <vector>

// What the reader would have read on a made-up page.
TOcrResult ReadResult(const TMadeUpPage &page);

// The queries taken from the made-up pages as they are made: the first
// person named on every tenth of the archive (first name and surname).
void NoteQuery(int stored, int pages, const TMadeUpPage &page, std::vector<QString> &queries);

// Makes path (a TAMBRA.GDB that does not exist yet) with pages pages made by
// random, noting the queries.
void FillArchive(const QString &path, int pages, std::mt19937 &random, std::vector<QString> &queries);
