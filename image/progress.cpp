/*
 * Turns a position in a range into a whole percentage and calls the handler only when that value
 * changes.
 */
#include "image/progress.h"

#include <algorithm>

uint8_t ReportProgress(TImageTransform *sender, int64_t current, int64_t low, uint8_t previous, int64_t high,
                       const TTransformProgressEvent &handler)
{
    if (!handler)
        return 0;
    int64_t percent = 0;
    if (high != low)
        percent = (current - low) * 100 / (high - low);
    // A current outside low..high is clamped, so 150 in 0..100 reads as 100.
    percent = std::clamp<int64_t>(percent, 0, 100);
    const auto result = static_cast<uint8_t>(percent);
    if (result != previous)
        handler(sender, result);
    return result;
}
