#pragma once
// Runs the rows of an image operation on both cores.
//
//   RunChunks(chunks, parallel,
//             [&](int c) { ... work on chunk c (any thread) ... },
//             [&](int c) { Report(c, 0, chunks - 1); });   // this thread, in order
//
// The work is cut in chunks that do not depend on each other. This thread
// and, when parallel, one helper thread take chunks in ascending order;
// finished(c) runs on this thread for every chunk in ascending order once the
// chunk and all before it are done, so progress handlers see the calling
// thread and rows in order. An exception from work on either thread, or from
// finished, makes both stop taking chunks; it passes on to the caller once the
// helper has ended (the helper's, when both throw).
#include <functional>

void RunChunks(int count, bool parallel, const std::function<void(int)> &work,
               const std::function<void(int)> &finished);

// Rows first .. last - 1 in bands: body(y0, y1) for each band (both threads,
// for enough rows on a machine of two cores or more) and done(y) for every row
// in order on the calling thread once its band and all before it are done.
void ForRowBands(int first, int last, const std::function<void(int, int)> &body,
                 const std::function<void(int)> &done);
