// barcode.cpp: MV_ReadBarcode: the reading routine that runs the row stage and
// the two band stages in order, and the acceptance rule they all share.
#include "barcode.h"

#include "band_readers.h"
#include "row_stage.h"

#include <cstring>

namespace mv::barcode {

namespace {
bool isPrefix(const std::string& shorter, const std::string& longer) {
    return shorter.size() <= longer.size() && longer.compare(0, shorter.size(), shorter) == 0;
}
}  // namespace

bool acceptText(ReadingState& state, const std::string& text, int32_t direction,
                int32_t position, int32_t symbology, SecondRule rule) {
    // An empty text carries nothing, and a longer one would not fit the
    // caller's buffers; cutting it would make a wrong read.
    if (text.empty() || text.size() > kMaxText) return false;
    const Reading reading{text, direction, position};
    Reading& first = state.first;
    // A Code 39 text read up to its stop character replaces one whose end
    // was only found by the quiet zone.
    if (first.text.empty() || (symbology == kCode39 && state.symbology == kCode39NoStop)) {
        first = reading;
        state.symbology = symbology;
        return true;
    }
    Reading& second = state.second;
    if (isPrefix(text, first.text)) {
        if (rule != SecondRule::Agreeing || text != first.text || !second.text.empty()) return false;
        second = reading;
        return true;
    }
    if (isPrefix(first.text, text)) {
        first = reading;
        state.symbology = symbology;
        if (rule == SecondRule::Agreeing) second.clear();
        return true;
    }
    switch (rule) {
        case SecondRule::Agreeing:
            if (second.text.empty()) return false;
            second.clear();
            return true;
        case SecondRule::DifferingLongerCode128:
            if (!second.text.empty() && !(isPrefix(second.text, text) && second.text != text))
                return false;
            second = reading;
            return true;
        case SecondRule::Differing:
            if (!second.text.empty()) return false;
            second = reading;
            return true;
    }
    return false;
}

ReadingState readBarcode(const MVImage* src) {
    ReadingState state;
    const PlaneView plane = planeView(src, 0);
    if (plane.width <= 0 || plane.height <= 0) return state;
    runRowStage(plane, state);
    if (!state.anything()) runBandStages(plane, state);
    return state;
}

}  // namespace mv::barcode

using namespace mv;

namespace {

// Copies a text into a caller buffer of 100 bytes: the text and its NUL,
// nothing after it.
void copyText(const std::string& text, char* out) {
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

int32_t readBarcodeExport(MVImage* source, int32_t* found, char* firstText, char* secondText,
                          int32_t* firstDirection, int32_t* secondDirection,
                          int32_t* firstPosition, int32_t* secondPosition, int32_t* symbology) {
    if (int32_t rc = CheckImage(source)) return rc;
    if (!found || !firstText || !secondText || !firstDirection || !secondDirection ||
        !firstPosition || !secondPosition || !symbology)
        return MV_ERR_PARAMETERS;
    const barcode::ReadingState state = barcode::readBarcode(source);
    *found = state.anything() ? -1 : 0;
    copyText(state.first.text, firstText);
    copyText(state.second.text, secondText);
    *firstDirection = state.first.direction;
    *secondDirection = state.second.direction;
    *firstPosition = state.first.position;
    *secondPosition = state.second.position;
    *symbology = state.symbology;
    return MV_OK;
}

}  // namespace

extern "C" {

MV_API int32_t MV_ReadBarcode(MVImage* source, int32_t* found, char* firstText,
                              char* secondText, int32_t* firstDirection,
                              int32_t* secondDirection, int32_t* firstPosition,
                              int32_t* secondPosition, int32_t* symbology) {
    return guarded([&] {
        return readBarcodeExport(source, found, firstText, secondText, firstDirection,
                                 secondDirection, firstPosition, secondPosition, symbology);
    });
}

}  // extern "C"
