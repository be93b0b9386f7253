// repeat_ticks.h: the auto-repeat of the region pad's arrow buttons as plain
// arithmetic, so that its timetable is tested without a clock.
#pragma once

#include "region.h"

#include <cmath>
#include <cstdint>

namespace demoui {

// The first tick comes at the press; each tick shortens the interval by 30 %
// (rounded, ties to even, from the exact tenths: 85 gives 59.5 and so 60) until it is at most 50 ms, and from then on grows
// the step by 10 % per tick, capped at 256.
class RepeatTicks {
public:
    struct Tick {
        int32_t step;            // the step raised with this tick (rounded, ties to even)
        int32_t nextIntervalMs;  // the wait until the next tick
    };

    // The press: the interval starts at 250 ms and the first tick runs at once.
    Tick press() {
        interval_ = 250;
        step_ = 1.0;
        return tick();
    }
    Tick tick() {
        if (interval_ <= 50) {
            step_ *= 1.1;
        } else {
            interval_ = static_cast<int32_t>(demo::roundHalfEven(interval_ * 7 / 10.0));
            step_ = 1.0;
        }
        if (step_ > 256) step_ = 256;
        return {static_cast<int32_t>(demo::roundHalfEven(step_)), interval_};
    }
    int32_t interval() const { return interval_; }

private:
    int32_t interval_ = 250;
    double step_ = 1.0;
};

}  // namespace demoui
