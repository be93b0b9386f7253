// view_handlers.h: the main window's handling of the main view's pointer
// events, the region pad's moves and a pasted picture: everything that
// touches only the program's state, so that it runs without a window.
#pragma once

#include "program.h"

#include <cstdint>
#include <optional>
#include <string>

namespace demo {

// The status fields Coords and Pixel for the pointer over an image; both
// empty without an image or outside it.
struct PixelReadout {
    std::string coords, pixel;
};
PixelReadout pixelReadout(MVImage* image, int32_t x, int32_t y);
// A packed pixel value as three numbers (plane 0 first).
std::string planeValues(int32_t value);

// MouseUp with the left or middle button: completes an armed colour pick
// (returning the colour's text for the Colour field) or applies the click to
// the step region with the pad's move mode, stores it and runs the step.
std::optional<std::string> mainViewMouseUp(Program& program, int32_t x, int32_t y, int32_t moveMode);
// Drag: the region spans the two corners; stored, and the step runs.
void mainViewDrag(Program& program, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The region pad's Move: the region is nudged and stored; no step runs.
void regionPadMove(Program& program, int32_t step, int32_t moveMode, int32_t direction);
// Loads a picture file into the selected pane's slot and clicks the pane;
// on failure the slot and its region stay as they were.
int32_t pasteIntoSelected(Program& program, const std::string& path);

}  // namespace demo
