#pragma once
// The resize and colour-reduction operations of `borvane-img convert`:
//
//   --resize WIDTH HEIGHT                                  stretch, unfiltered
//   --resize WIDTH HEIGHT --filter NAME [--target FORMAT]  filtered resampling
//   --reduce FORMAT [--quantize] [--dither]                format conversion
//
// NAME: triangle, hermite, bell, b-spline, lanczos3, mitchell.
// FORMAT: bw, gray16, gray256, color16, color256, rgb24.
#include "platform/core/error.h"
#include "transforms/transform.h"

#include <QStringList>

#include <memory>
#include <optional>

// Arguments that name one of these operations but do not make sense.
class EOperationUsage : public Exception {
public:
    using Exception::Exception;
};

struct TParsedOperation {
    std::unique_ptr<TImageTransform> Transform;
    int Next; // position of the first argument after the operation
};

// Recognises the operation starting at args[pos]: nothing when args[pos] is
// not --resize or --reduce; raises EOperationUsage for missing or bad values.
std::optional<TParsedOperation> ParseResizeOperation(const QStringList &args, int pos);
