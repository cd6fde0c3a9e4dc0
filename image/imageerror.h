#pragma once
// The exceptions of the image model's own checks.
#include "platform/core/error.h"

// Every failure of the image model's own checks.
class EVantrelError : public Exception {
public:
    using Exception::Exception;
};

// A graphic that cannot be made from what was given (clipboard, platform image).
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
