#pragma once
// Page cleaning on the command line:
//   convert ... --deskew            straighten crooked lines of text
//   convert ... --upright           turn a page on its side or upside down upright
//   borvane-img blank [--threshold MM2] FILE...
//       one line per page: file, page number, "blank" or "content", score
//       (square millimetres of ink that count), tab-separated
#include "tools/borvane-img/operations.h"

// The cleaning operations of convert.
const std::vector<TImageOperation> &CleanOperations();

// The blank command on args (after "blank"). Returns 0, 1 when a file could
// not be read (the others are still judged), 2 for bad usage.
int RunBlankCommand(const QStringList &args);
