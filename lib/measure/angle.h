// angle.h: conversions between radians and degrees and the direction of a
// point, shared by the angle exports, the blob features and the comparison.
#pragma once

#include <cmath>
#include <cstdint>

namespace mv {

inline constexpr double kPi = 3.141592653589793;

// r x 180 x (1/pi), multiplied left to right.
inline double radiansToDegrees(double radians) { return radians * 180 * 0.3183098861837907; }

// (d x pi) x (1/180), multiplied left to right.
inline double degreesToRadians(double degrees) {
    return degrees * kPi * 0.005555555555555556;
}

// Direction of (x, y) from +x toward +y in degrees, 0 up to 360. The y axis
// (x = 0) gives 270 below the origin and 90 otherwise, the origin included.
inline double angleFromPoint(int32_t x, int32_t y) {
    if (x == 0) return y < 0 ? 270.0 : 90.0;
    double a = std::atan(static_cast<double>(y) / static_cast<double>(x));
    if (x < 0) a += kPi;
    if (a < 0) a += 2 * kPi;
    return radiansToDegrees(a);
}

}  // namespace mv
