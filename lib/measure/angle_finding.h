// angle_finding.h: the best-plane finder, for the families that choose a plane
// of a colour image before they work on one.
#pragma once

#include "frame/frame.h"

namespace mv {

// The plane of `src` with the most gradient energy (plane 0 for a mono image or
// when no plane has any). `src` has pixels and is registered, a working image or
// a view record (a rectangle of another image); it is not checked here.
int32_t bestPlaneOf(const MVImage* src, int32_t& plane);

}  // namespace mv
