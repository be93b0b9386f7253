// view_clock.h: the clock that times a mouse gesture on an image view. The
// program uses the library's stopwatch; tests put a fake clock in its place.
#pragma once

#include "morvane.h"

#include <cmath>

namespace demoui {

class GestureClock {
public:
    virtual ~GestureClock() = default;
    virtual void reset() = 0;
    // Milliseconds since the last reset.
    virtual double elapsedMs() = 0;
};

class LibraryStopwatch : public GestureClock {
public:
    void reset() override { MV_ResetTimeMicroSeconds(); }
    // The stopwatch export returns seconds.
    double elapsedMs() override { return MV_GetTimeMicroSeconds() * 1000; }
};

}  // namespace demoui
