// Resolution conversions and the screen's logical resolution.
#include "image/resolution.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

int32_t DotsPerInchToPelsPerMeter(uint16_t dpi) { return int32_t(std::nearbyint(dpi * kInchesPerMetre)); }

uint16_t PelsPerMeterToDotsPerInch(int32_t pelsPerMeter)
{
    // A resolution outside what a 16-bit dots-per-inch value can hold reads as 0.
    const double dpi = std::nearbyint(pelsPerMeter / kInchesPerMetre);
    return dpi < 0 || dpi > 65535 ? 0 : uint16_t(dpi);
}

static int ScreenDpi(bool horizontal)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
            if (dpi > 0)
                return int(std::nearbyint(dpi));
        }
    }
    return 96;
}

int ScreenLogicalDpiX() { return ScreenDpi(true); }
int ScreenLogicalDpiY() { return ScreenDpi(false); }
