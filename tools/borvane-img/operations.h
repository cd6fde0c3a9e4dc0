#pragma once
// The image operations of `borvane-img convert IN OUT.bmp [OPERATION ...]`:
// each is one transform, configured from its command-line arguments and run
// with ApplyOnDest, in the order given.
//
// To add operations: give them a table of their own beside this one and add
// it to ImageOperations() in operations.cpp.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "transforms/transform.h"

struct TImageOperation {
    const char *Name;      // "--rotate"
    const char *Arguments; // "DEGREES", "[STRENGTH]": shown by --help
    int Required;          // arguments that must follow
    int Optional;          // numeric arguments that may follow
    const char *Help;
    // Builds the configured transform; raises EUsageError for an argument
    // it cannot read.
    std::function<std::unique_ptr<TImageTransform>(const QStringList &args)> Build;
};

// An operation or argument that cannot be read: a usage error.
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

// The transforms of the Image menu: rotations, flips, crop, tones, filters.
const std::vector<TImageOperation> &TransformOperations();
// Every operation borvane-img knows.
const std::vector<TImageOperation> &ImageOperations();

// Reads the operations of args (from the first element on) into configured
// transforms; raises EUsageError for an unknown name or a missing or
// unreadable argument.
std::vector<std::unique_ptr<TImageTransform>> ParseOperations(const QStringList &args);
// Runs each transform from the image into a new one, in order.
std::unique_ptr<TDibGraphic> ApplyOperations(std::unique_ptr<TDibGraphic> image,
                                             const std::vector<std::unique_ptr<TImageTransform>> &operations);
// One line per operation, for --help.
QString OperationsHelp();
