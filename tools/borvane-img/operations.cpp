/*
 * Builds the image operations of the convert command and runs them. A static table gives each
 * transform operation its name, argument shape, help text and a builder, and ImageOperations joins
 * that table with the clean operations into one lookup list. ParseOperations walks the argument
 * list: the resize parser gets the first chance at each position, and any other name is looked up
 * in the list, gets its required arguments and any numeric optional ones, and is built into a
 * configured transform. ApplyOperations runs those transforms in sequence, and OperationsHelp
 * prints the list plus fixed lines for --resize and --reduce.
 */
#include "tools/borvane-img/operations.h"
#include "tools/borvane-img/cleanoperations.h"
#include "tools/borvane-img/resizeoperations.h"

#include "transforms/antialias.h"
#include "transforms/brightness.h"
#include "transforms/contrast.h"
#include "transforms/convolution.h"
#include "transforms/crop.h"
#include "transforms/flip.h"
#include "transforms/gamma.h"
#include "transforms/gray.h"
#include "transforms/negative.h"
#include "transforms/rotate.h"

#include <algorithm>

namespace {

// Turns text into a double, raising EUsageError with the text when it does not parse.
double Real(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw EUsageError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return v;
}

// Parses an int and also checks it against low..high. For example, Whole("300", 0, 255) throws,
// and so does text that is not a number.
int Whole(const QString &text, int low, int high)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        throw EUsageError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return v;
}

// Builder for operations that take no arguments. It ignores args and returns a default-constructed
// transform.
template <class T> std::unique_ptr<TImageTransform> Plain(const QStringList &) { return std::make_unique<T>(); }

// Sharpen and smooth: the constructor's Strength unless one is given.
template <class T> std::unique_ptr<TImageTransform> WithStrength(const QStringList &args)
{
    auto t = std::make_unique<T>();
    if (!args.isEmpty())
        t->Strength = uint8_t(Whole(args[0], 0, 255));
    return t;
}

} // namespace

const std::vector<TImageOperation> &TransformOperations()
{
    // Built once, on the first call, and shared by every later call. Each entry is Name,
    // Arguments, Required, Optional, Help and Build. Build is only handed Required arguments plus
    // at most Optional more, so a lambda that reads a[0] through a[Required-1] always finds them.
    static const std::vector<TImageOperation> table = {
        {"--rotate", "DEGREES", 1, 0, "turn clockwise; other than whole quarter turns fill the corners white",
         [](const QStringList &a) {
             auto t = std::make_unique<TRotateTransform>();
             t->Degrees = Real(a[0]);
             return t;
         }},
        {"--flip-h", "", 0, 0, "mirror left to right", Plain<TFlipHorizontalTransform>},
        {"--flip-v", "", 0, 0, "mirror top to bottom", Plain<TFlipVerticalTransform>},
        {"--crop", "LEFT TOP RIGHT BOTTOM", 4, 0, "cut that many pixels off each edge",
         [](const QStringList &a) {
             auto t = std::make_unique<TCropTransform>();
             // The bounds cover every int, so any parsable integer is accepted here, negative ones
             // included.
             t->CutLeft = Whole(a[0], INT32_MIN, INT32_MAX);
             t->CutTop = Whole(a[1], INT32_MIN, INT32_MAX);
             t->CutRight = Whole(a[2], INT32_MIN, INT32_MAX);
             t->CutBottom = Whole(a[3], INT32_MIN, INT32_MAX);
             return t;
         }},
        {"--negative", "", 0, 0, "invert (the palette of colour-palette images)", Plain<TNegativeTransform>},
        {"--brightness", "STEP", 1, 0, "add STEP percent (-100..100) to the lightness",
         [](const QStringList &a) {
             auto t = std::make_unique<TBrightnessTransform>();
             t->SetLightnessStep(Real(a[0]));
             return t;
         }},
        {"--contrast", "more|less", 1, 0, "raise or lower the contrast",
         [](const QStringList &a) {
             auto t = std::make_unique<TContrastTransform>();
             if (a[0] != QLatin1String("more") && a[0] != QLatin1String("less"))
                 throw EUsageError(QStringLiteral("--contrast takes more or less, not '%1'").arg(a[0]).toStdString());
             // By this point a[0] is either "more" or "less", so the comparison picks between
             // exactly those two.
             t->MoreContrast = a[0] == QLatin1String("more");
             return t;
         }},
        {"--gamma", "VALUE", 1, 0, "gamma correction (0.1..7.0); the result is true colour",
         [](const QStringList &a) {
             auto t = std::make_unique<TGammaTransform>();
             t->SetGammaValue(Real(a[0]));
             return t;
         }},
        {"--gray", "", 0, 0, "256 shades of grey", Plain<TConvertToGrayTransform>},
        {"--sharpen", "[STRENGTH]", 0, 1, "sharpen (strength 0..100, default 10); true colour",
         WithStrength<TSharpenTransform>},
        {"--smooth", "[STRENGTH]", 0, 1, "smooth (strength 0..100, default 20); true colour",
         WithStrength<TSmoothTransform>},
        {"--edge", "", 0, 0, "edge detection; true colour", Plain<TEdgeTransform>},
        {"--emboss", "", 0, 0, "emboss; true colour", Plain<TEmbossTransform>},
        {"--antialias", "", 0, 0, "black-and-white images become 16 greys", Plain<TAntiAliasTransform>},
    };
    return table;
}

const std::vector<TImageOperation> &ImageOperations()
{
    // A copy of the transform table with the clean operations appended. The lookup takes the first
    // match, so a name in both tables resolves to the transform entry. --resize and --reduce are
    // not in this list because ParseOperations claims them before the lookup.
    static const std::vector<TImageOperation> all = [] {
        std::vector<TImageOperation> ops = TransformOperations();
        ops.insert(ops.end(), CleanOperations().begin(), CleanOperations().end());
        return ops;
    }();
    return all;
}

std::vector<std::unique_ptr<TImageTransform>> ParseOperations(const QStringList &args)
{
    std::vector<std::unique_ptr<TImageTransform>> result;
    // i is advanced inside the body, by the resize parser or by the arguments an operation takes.
    for (qsizetype i = 0; i < args.size();) {
        // Resize and colour reduction take options of their own (--filter,
        // --dither ...), so they read their arguments themselves.
        if (auto resize = ParseResizeOperation(args, int(i))) {
            result.push_back(std::move(resize->Transform));
            // Next is the first position after everything --resize or --reduce consumed.
            i = resize->Next;
            continue;
        }
        const QString &name = args[i++];
        const auto &table = ImageOperations();
        const auto op = std::find_if(table.begin(), table.end(),
                                     [&](const TImageOperation &o) { return name == QLatin1String(o.Name); });
        if (op == table.end())
            throw EUsageError(QStringLiteral("unknown operation '%1'").arg(name).toStdString());
        // For example, "--crop 1 2 3" leaves 3 arguments where 4 are required, so the error reads
        // "--crop needs LEFT TOP RIGHT BOTTOM".
        if (args.size() - i < op->Required)
            throw EUsageError(QStringLiteral("%1 needs %2").arg(name, QLatin1String(op->Arguments)).toStdString());
        QStringList taken = args.mid(i, op->Required);
        i += op->Required;
        // An optional argument is a number; anything else is the next operation.
        for (int k = 0; k < op->Optional && i < args.size(); ++k) {
            bool number = false;
            args[i].toDouble(&number);
            if (!number)
                break;
            taken << args[i++];
        }
        // Build may still throw EUsageError for an argument it cannot read.
        result.push_back(op->Build(taken));
    }
    return result;
}

std::unique_ptr<TDibGraphic> ApplyOperations(std::unique_ptr<TDibGraphic> image,
                                             const std::vector<std::unique_ptr<TImageTransform>> &operations)
{
    // Each transform writes into a fresh image, so source and dest are never the same object.
    // Moving next into image releases the previous image. With no operations, the input is
    // returned unchanged.
    for (const auto &t : operations) {
        auto next = std::make_unique<TDibGraphic>();
        t->ApplyOnDest(*image, *next);
        image = std::move(next);
    }
    return image;
}

QString OperationsHelp()
{
    QString text;
    for (const TImageOperation &op : ImageOperations()) {
        // trimmed drops the trailing space left by operations whose Arguments is empty.
        const QString call = QStringLiteral("%1 %2").arg(QLatin1String(op.Name), QLatin1String(op.Arguments)).trimmed();
        // A field width of -30 left-aligns the call and pads it to 30 characters. Longer calls are
        // not cut, and the following .arg fills %2.
        text += QStringLiteral("    %1  %2\n").arg(call, -30).arg(QLatin1String(op.Help));
    }
    // Resize and reduce are not in the table, so their help lines are written out here.
    text += QStringLiteral("    %1  %2\n")
                .arg(QStringLiteral("--resize WIDTH HEIGHT [--filter NAME [--target FORMAT]]"), -30)
                .arg(QStringLiteral("stretch, or resample with triangle, hermite, bell, b-spline, lanczos3, mitchell"));
    text += QStringLiteral("    %1  %2\n")
                .arg(QStringLiteral("--reduce FORMAT [--quantize] [--dither]"), -30)
                .arg(QStringLiteral("convert to bw, gray16, gray256, color16, color256 or rgb24"));
    return text;
}
