// colour_profile.h: the colour profile record (a 16 x 16 x 16 colour
// histogram), its live-record set, the .mvc byte layout and the routines that
// the profile exports share.
#pragma once

#include "frame/frame.h"

#include <cstddef>
#include <cstdint>

// The handle of a profile is the address of its first count.
struct ColourProfile {
    int32_t counts[4096];
};

namespace mv {

constexpr int32_t kProfileCells = 4096;
constexpr size_t kProfileFileBytes = 4 * kProfileCells;

// A new zeroed profile, live until deleteProfile.
ColourProfile* createProfile();
// MV_OK for a live profile; MV_ERR_PARAMETERS for none; MV_ERR_INTERNAL for an
// address the library did not hand out or has freed (never dereferenced).
int32_t checkProfile(const ColourProfile* profile);
// The profile in *variable, created zeroed when the variable holds none.
// MV_ERR_PARAMETERS without a variable, MV_ERR_INTERNAL when it holds a
// profile that is not live.
int32_t profileInVariable(ColourProfile** variable, ColourProfile*& profile);

// The count clamped to the int32 range: cell arithmetic saturates.
inline int32_t saturateCount(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// The .mvc bytes: 4096 little-endian int32 in cell order and nothing else.
// decodeProfile gives MV_ERR_OTHER, with `counts` untouched, unless `size` is
// exactly kProfileFileBytes.
int32_t decodeProfile(const uint8_t* bytes, size_t size, int32_t* counts);
void encodeProfile(const int32_t* counts, uint8_t* bytes);

// Colour of a cell as the colour argument packs it: its lowest corner, plane 0
// in byte 2, plane 1 in byte 1, plane 2 in the top nibble of byte 0.
inline int32_t cellColour(int32_t cell) {
    return ((cell >> 8) & 15) * 16 << 16 | ((cell >> 4) & 15) * 16 << 8 | (cell & 15) * 16;
}

}  // namespace mv
