#pragma once
// The failures of writing a PDF file.
#include "platform/core/error.h"

// A page that cannot be encoded, a file that cannot be written, a folder that
// cannot be found: the message says which.
class EPdfError : public Exception {
public:
    using Exception::Exception;
};

// Raised when the caller's progress handler asks to stop; nothing is written.
class EPdfCancelled : public Exception {
public:
    EPdfCancelled() : Exception("PDF export cancelled") {}
};
