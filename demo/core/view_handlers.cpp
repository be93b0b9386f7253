// view_handlers.cpp: pointer gestures, pad moves and pastes on the program.
#include "view_handlers.h"

#include "documents.h"

#include <algorithm>

namespace demo {
namespace {

// The selected image when it has pixels, else none.
MVImage* selectedAllocated(Program& program) {
    // The returned pointer is borrowed from the program. Callers get none both for an empty slot
    // and for an image without pixels, so one null test covers both cases.
    MVImage* image = program.selectedImage();
    return image != nullptr && MV_IsAllocated(image) != 0 ? image : nullptr;
}

// Goes from the selected tree node to its XML element by the node's text. Without a valid
// selection it returns an empty node, whose child lookups are empty too, so stepHasRegion needs no
// test of its own.
pugi::xml_node selectedStepElement(Program& program) {
    Catalogue& c = program.catalogue;
    if (!c.tree().valid(c.selectedStep())) return {};
    return findStep(c.document(), c.tree().node(c.selectedStep()).text);
}

// Region gestures need a selected step with a region (its element and its
// tree node); a step selected after one with a region has none of its own.
bool stepHasRegion(Program& program) {
    return program.catalogue.regionNode() >= 0 && selectedStepElement(program).child("ROI");
}

// Drags and pad moves ask this, so an armed colour pick holds them back. mainViewMouseUp asks
// stepHasRegion directly, because it deals with the pick first.
bool regionGesture(Program& program) {
    return stepHasRegion(program) && !program.colourPickArmed;
}

// The order matters: the image is shown first because drawing requests follow it, the old overlays
// are cleared so that the previous rectangle goes, and DrawOverlays comes last to draw the new
// one.
void showStepRegion(Program& program, MVImage* image) {
    const clsROI& r = program.catalogue.stepRegion();
    program.ui.showImage(image);
    program.ui.draw(DrawRequest::of(DrawRequest::ClearOverlays));
    program.ui.draw(DrawRequest::shape(DrawRequest::Rectangle, r.Left(), r.Top(), r.Right(), r.Bottom(), kGreen));
    program.ui.draw(DrawRequest::of(DrawRequest::DrawOverlays));
}

}  // namespace

std::string planeValues(int32_t value) {
    // Plane 0 sits in the low byte. For example, 660510 is 0x0A141E and gives "30 20 10".
    const uint32_t v = static_cast<uint32_t>(value);
    return formatInteger(v & 0xFF) + " " + formatInteger((v >> 8) & 0xFF) + " " + formatInteger((v >> 16) & 0xFF);
}

PixelReadout pixelReadout(MVImage* image, int32_t x, int32_t y) {
    if (image == nullptr || MV_IsAllocated(image) == 0) return {};
    // Outside the image the export reports -2; the fields are cleared instead.
    if (x < 0 || y < 0 || x >= MV_ImageWidth(image) || y >= MV_ImageHeight(image)) return {};
    const int32_t v = MV_GetImagePixel(image, x, y);
    // A negative value is a code from the export and not a pixel, so both fields stay empty.
    if (v < 0) return {};
    return {formatInteger(x) + ", " + formatInteger(y), MV_ImageDepth(image) == 3 ? planeValues(v) : formatInteger(v)};
}

std::optional<std::string> mainViewMouseUp(Program& program, int32_t x, int32_t y, int32_t moveMode) {
    MVImage* image = selectedAllocated(program);
    const Pane pane = program.ui.selectedPane();
    // A pick completes only on a three-plane image in a source pane. Otherwise it stays armed, and
    // the click goes on to the region code below.
    if (program.colourPickArmed && image != nullptr && pane != Pane::Dest && MV_ImageDepth(image) == 3) {
        const int32_t v = MV_GetImagePixel(image, x, y);
        if (v >= 0) {
            program.colourPickArmed = false;
            return planeValues(v);
        }
    }
    Catalogue& c = program.catalogue;
    if (image == nullptr || !stepHasRegion(program)) return std::nullopt;
    const int32_t w = MV_ImageWidth(image), h = MV_ImageHeight(image);
    clsROI& region = c.stepRegion();
    // Limits are the last valid coordinates, not sizes: a 640 by 480 image gives 639 and 479.
    region.setLimits(w - 1, h - 1);
    // The region is filled from the step's element before the click changes it. If that fails,
    // nothing is drawn, stored or run.
    if (!GetStepROI(selectedStepElement(program), 0, 0, w - 1, h - 1, region)) return std::nullopt;
    region.ClickPosition(moveMode, x, y);
    showStepRegion(program, image);
    c.StoreRegion();
    program.TestStep(c.selectedStep());
    return std::nullopt;
}

void mainViewDrag(Program& program, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MVImage* image = selectedAllocated(program);
    if (image == nullptr || !regionGesture(program)) return;
    clsROI& region = program.catalogue.stepRegion();
    region.setLimits(MV_ImageWidth(image) - 1, MV_ImageHeight(image) - 1);
    // A drag may run in any direction, so the corners are sorted first: from (50, 40) to (10, 90)
    // becomes left 10, top 40, right 50, bottom 90.
    region.SetPosition(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    showStepRegion(program, image);
    program.catalogue.StoreRegion();
    program.TestStep(program.catalogue.selectedStep());
}

void regionPadMove(Program& program, int32_t step, int32_t moveMode, int32_t direction) {
    MVImage* image = selectedAllocated(program);
    if (image == nullptr || !regionGesture(program)) return;
    clsROI& region = program.catalogue.stepRegion();
    region.setLimits(MV_ImageWidth(image) - 1, MV_ImageHeight(image) - 1);
    region.Nudge(step, moveMode, direction);
    showStepRegion(program, image);
    // Unlike a click or a drag, a pad move ends here without TestStep, so repeated nudges don't
    // run the step each time.
    program.catalogue.StoreRegion();
}

int32_t pasteIntoSelected(Program& program, const std::string& path) {
    const Pane pane = program.ui.selectedPane();
    int32_t code = MV_OK;
    if (pane == Pane::Dest) {
        // The file is loaded into a temporary handle, so a failed load leaves the destination as
        // it was. The old image is deleted through the program only once the new one is ready.
        ImageHandle loaded;
        code = MV_LoadImage(path.c_str(), loaded.out());
        if (code == MV_OK) {
            program.deleteImage(program.dest.out());
            program.dest = std::move(loaded);
        }
    } else {
        code = program.loadSource(pane == Pane::Source1 ? 1 : 2, path);
    }
    // The pane is clicked only after a successful load, for a source and the destination alike.
    if (code == MV_OK) program.clickPane(pane);
    return code;
}

}  // namespace demo
