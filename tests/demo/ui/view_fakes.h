// view_fakes.h: a clock the tests set by hand and small image builders for
// the view tests.
#pragma once

#include "view_clock.h"

namespace uitest {

struct FakeClock : demoui::GestureClock {
    double now = 0;
    int resets = 0;
    void reset() override {
        now = 0;
        ++resets;
    }
    double elapsedMs() override { return now; }
};

}  // namespace uitest
