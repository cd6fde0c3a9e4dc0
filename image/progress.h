#pragma once
// Progress reporting shared by every long image operation: the transforms and
// the colour quantizer.
//
// The handler's sender is the transform that runs (nullptr from helpers such
// as the colour quantizer); the image model only passes the pointer through.
#include <cstdint>
#include <functional>

class TImageTransform;

using TTransformProgressEvent = std::function<void(TImageTransform *sender, uint8_t percentDone)>;

// Turns a position within low..high into a whole percentage (truncated,
// clamped to 0..100) and calls handler when it differs from previous. Answers
// the percentage; 0 without calling anything when no handler is set. An empty
// range (high == low) counts as 0 %.
uint8_t ReportProgress(TImageTransform *sender, int64_t current, int64_t low, uint8_t previous, int64_t high,
                       const TTransformProgressEvent &handler);
