/*
 * Loads and saves the three page-cleaning choices and the blank threshold in the settings' Scan
 * group, and applies them to scanned pages one at a time. TPageCleaner counts kept and left-out
 * pages across calls. It keeps one upright transform for its whole life, while each straightening
 * uses a new transform.
 */
#include "scan/pagecleaning.h"

#include "image/dibgraphic.h"
#include "ocr/upright.h"
#include "transforms/straighten.h"

#include <QSettings>

namespace {

const char *const kGroup = "Scan";

} // namespace

TPageCleaning ReadPageCleaning(QSettings &settings)
{
    TPageCleaning c;
    settings.beginGroup(QLatin1String(kGroup));
    c.Straighten = settings.value(QStringLiteral("StraightenPages"), false).toBool();
    c.TurnUpright = settings.value(QStringLiteral("TurnPagesUpright"), false).toBool();
    c.LeaveOutBlank = settings.value(QStringLiteral("LeaveOutBlankPages"), false).toBool();
    bool ok = false;
    // A stored threshold replaces the default only when it reads as a number and is not negative;
    // -1 or text leaves the default in place.
    const double threshold = settings.value(QStringLiteral("BlankThreshold")).toDouble(&ok);
    if (ok && threshold >= 0)
        c.BlankThreshold = threshold;
    settings.endGroup();
    return c;
}

void WritePageCleaning(QSettings &settings, const TPageCleaning &c)
{
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("StraightenPages"), c.Straighten);
    settings.setValue(QStringLiteral("TurnPagesUpright"), c.TurnUpright);
    settings.setValue(QStringLiteral("LeaveOutBlankPages"), c.LeaveOutBlank);
    settings.setValue(QStringLiteral("BlankThreshold"), c.BlankThreshold);
    settings.endGroup();
}

QString LeftOutMessage(int kept, int leftOut)
{
    // The kept count fills the first placeholder and the left-out count the second; a carriage
    // return separates the two lines.
    return QStringLiteral("Scan เอกสารได้ %1 แผ่น\rข้ามแผ่นว่าง %2 แผ่น").arg(kept).arg(leftOut);
}

TPageCleaner::TPageCleaner(const TPageCleaning &cleaning) : cleaning_(cleaning) {}

TPageCleaner::~TPageCleaner() = default;

bool TPageCleaner::Clean(TDibGraphic &page)
{
    if (cleaning_.LeaveOutBlank) {
        TBlankTest test;
        test.Threshold = cleaning_.BlankThreshold;
        // A blank page returns before any transform runs and is not counted as kept.
        if (test.Judge(page).Blank) {
            ++leftOut_;
            return false;
        }
    }
    // Upright first: the skew is measured on lines that run across.
    if (cleaning_.TurnUpright) {
        if (!upright_)
            upright_ = std::make_unique<TUprightTransform>();
        upright_->Apply(page);
    }
    if (cleaning_.Straighten) {
        TStraightenTransform straighten;
        straighten.Apply(page);
    }
    ++kept_;
    return true;
}
