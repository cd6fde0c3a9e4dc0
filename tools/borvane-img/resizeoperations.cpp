/*
 * Recognises --resize and --reduce, together with their sub-options, at a given position in the
 * argument list. It returns the configured transform and the position just past the last argument
 * consumed. Each helper reads one value at a time and throws EOperationUsage when that value is
 * missing or unreadable.
 */
#include "tools/borvane-img/resizeoperations.h"

#include "transforms/imageformat.h"
#include "transforms/resize.h"

#include <string>

namespace {

const QString &Value(const QStringList &args, int pos, const char *option)
{
    if (pos >= args.size())
        throw EOperationUsage(std::string(option) + " needs more values");
    return args[pos];
}

int Size(const QStringList &args, int pos)
{
    bool ok = false;
    const int v = Value(args, pos, "--resize").toInt(&ok);
    // Zero and negative sizes are refused, along with text that is not a number.
    if (!ok || v < 1)
        throw EOperationUsage("--resize: bad size " + args[pos].toStdString());
    return v;
}

TImageFormat Format(const QStringList &args, int pos, const char *option)
{
    // The index into names is cast straight to TImageFormat, so this order has to follow the
    // enum's values 0 to 5.
    static const char *const names[] = {"bw", "gray16", "gray256", "color16", "color256", "rgb24"};
    const QString &name = Value(args, pos, option);
    for (int i = 0; i < 6; ++i)
        if (name == QLatin1String(names[i]))
            return TImageFormat(i);
    throw EOperationUsage(std::string(option) + ": unknown format " + name.toStdString());
}

uint8_t Filter(const QStringList &args, int pos)
{
    const QString &name = Value(args, pos, "--filter");
    // Names match without regard to case, and the position in ResizeFilters becomes FilterIndex.
    for (size_t i = 0; i < ResizeFilters.size(); ++i)
        if (name.compare(QLatin1String(ResizeFilters[i].Name), Qt::CaseInsensitive) == 0)
            return uint8_t(i);
    throw EOperationUsage("--filter: unknown filter " + name.toStdString());
}

} // namespace

std::optional<TParsedOperation> ParseResizeOperation(const QStringList &args, int pos)
{
    if (pos >= args.size())
        return std::nullopt;
    if (args[pos] == QLatin1String("--resize")) {
        auto t = std::make_unique<TResizeTransform>();
        t->NewWidth = Size(args, pos + 1);
        t->NewHeight = Size(args, pos + 2);
        pos += 3;
        // --filter is only recognised right after the two sizes, and --target only right after the
        // filter name. Anywhere else they are left as the next argument for the caller.
        if (pos < args.size() && args[pos] == QLatin1String("--filter")) {
            t->Filtered = true;
            t->FilterIndex = Filter(args, pos + 1);
            pos += 2;
            if (pos < args.size() && args[pos] == QLatin1String("--target")) {
                t->ChangeFormat = true;
                t->TargetFormat = Format(args, pos + 1, "--target");
                pos += 2;
            }
        }
        return TParsedOperation{std::move(t), pos};
    }
    if (args[pos] == QLatin1String("--reduce")) {
        auto t = std::make_unique<TImageFormatTransform>();
        t->TargetFormat = Format(args, pos + 1, "--reduce");
        t->OptimizePalette = false;
        t->ErrorDiffusion = false;
        pos += 2;
        // --quantize and --dither may come in either order, and repeats are harmless. The first
        // other argument ends --reduce and is not consumed.
        for (; pos < args.size(); ++pos) {
            if (args[pos] == QLatin1String("--quantize"))
                t->OptimizePalette = true;
            else if (args[pos] == QLatin1String("--dither"))
                t->ErrorDiffusion = true;
            else
                break;
        }
        return TParsedOperation{std::move(t), pos};
    }
    return std::nullopt;
}
