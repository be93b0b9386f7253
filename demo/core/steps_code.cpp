// steps_code.cpp: the step rows of code finding, character boxes, point
// checking and the locator.
#include "steps.h"

namespace demo {
namespace {

constexpr ParamType kInt = ParamType::Integer;

using RectsHandle = ObjectHandle<RectList, MV_RectListDeleteResults>;

// Keeps a result list in the context until the result data has read it.
template <class T, int32_t (*Delete)(T**)>
void hold(StepContext& c, T* list) {
    c.held = std::shared_ptr<void>(list, [](void* p) {
        T* object = static_cast<T*>(p);
        if (object != nullptr) Delete(&object);
    });
}
template <class T>
T* held(const StepContext& c) {
    return static_cast<T*>(c.held.get());
}

void putRegion(StepContext& c) {
    putInteger(c.result, "Left", c.L);
    putInteger(c.result, "Top", c.T);
    putInteger(c.result, "Right", c.R);
    putInteger(c.result, "Bottom", c.B);
}

void putBox(pugi::xml_node n, int32_t l, int32_t t, int32_t r, int32_t b) {
    putInteger(n, "Left", l);
    putInteger(n, "Top", t);
    putInteger(n, "Right", r);
    putInteger(n, "Bottom", b);
}

// D becomes a mono copy of a colour S; returns the image to work on (S, or
// the mono copy held by `mono`).
MVImage* monoSource(StepContext& c, ImageHandle& mono) {
    if (MV_ImageDepth(c.S) < 2) return c.S;
    if (MV_ColourToMono(c.S, mono.out()) != MV_OK) return c.S;
    c.program.deleteImage(c.D);
    MV_CreateCopyImage(mono.get(), c.D);
    return mono.get();
}

// The boxes of a segmentation as children; the last box lookup's code, or
// `code` when there was none.
int32_t putBoxes(StepContext& c, RectList* rects, int32_t count, const char* child, int32_t code) {
    for (int32_t i = 1; i <= count; ++i) {
        pugi::xml_node n = c.result.append_child(child);
        int32_t l = 0, t = 0, r = 0, b = 0;
        code = MV_RectListGetResult(rects, i, &l, &t, &r, &b);
        if (code == MV_OK) putBox(n, l, t, r, b);
    }
    return code;
}

// The segmentation of the region (on a mono copy of a colour S), its list
// held for the result data; the count is 0 for a failed call.
template <class List, int32_t (*Delete)(List**),
          int32_t (*Segment)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, int32_t*, List**)>
int32_t segmentRegion(StepContext& c) {
    ImageHandle mono;
    MVImage* source = monoSource(c, mono);
    List* list = nullptr;
    int32_t count = 0;
    const int32_t code = Segment(source, c.D, c.L, c.T, c.R, c.B, &count, &list);
    hold<List, Delete>(c, list);
    c.numbers = {code == MV_OK ? count : 0};
    return code;
}

}  // namespace

void addCodeSteps(std::vector<StepRow>& rows) {
    // Rows of print in the region, each segmented into its characters.
    StepRow find = makeRow("FindCode",
                           {{"MinContrast", kInt, 32},
                            {"BlackLevel", kInt, 32},
                            {"WhiteLevel", kInt, 128},
                            {"MinCharacterWidth", kInt, 8},
                            {"MinCharacterHeight", kInt, 16}},
                           [](StepContext& c) {
                               // D shows a mono S; the codes are found on S itself.
                               ImageHandle mono;
                               monoSource(c, mono);
                               CodeResults* codes = nullptr;
                               int32_t count = 0;
                               const int32_t code = MV_FindCodes(
                                   c.S, c.L, c.T, c.R, c.B, c.integer("MinCharacterWidth"),
                                   c.integer("MinCharacterHeight"), c.integer("MinContrast"), c.integer("BlackLevel"),
                                   c.integer("WhiteLevel"), 1, 25, 1, &codes, &count);
                               hold<CodeResults, MV_DeleteCode>(c, codes);
                               c.numbers = {code == MV_OK ? count : 0};
                               return code;
                           });
    find.report = [](StepContext& c, int32_t code) {
        const int32_t count = c.numbers.at(0);
        putRegion(c);
        putInteger(c.result, "NumberOfRows", count);
        for (int32_t i = 1; i <= count; ++i) {
            int32_t height = 0, l = 0, t = 0, r = 0, b = 0;
            if (MV_GetCode(held<CodeResults>(c), i, &height, &l, &t, &r, &b) != MV_OK) continue;
            c.program.deleteImage(c.D);
            MV_CreateCopyImage(c.S, c.D);
            RectsHandle rects;
            int32_t n = 0;
            code = MV_AutoSegment(c.S, c.D, l, t, r, b, &n, rects.out());
            if (code != MV_OK) n = 0;
            code = putBoxes(c, rects.get(), n, "CodeRow", code);
        }
        return code;
    };
    rows.push_back(std::move(find));

    // Character boxes of the region.
    StepRow segment = makeRow("SegmentCode", {}, segmentRegion<RectList, MV_RectListDeleteResults, MV_AutoSegment>);
    segment.report = [](StepContext& c, int32_t code) {
        putRegion(c);
        return putBoxes(c, held<RectList>(c), c.numbers.at(0), "Character", code);
    };
    rows.push_back(std::move(segment));

    // Marks that stand only low in the line.
    StepRow points = makeRow("PointChecker", {}, segmentRegion<PointList, MV_PointListDeleteResults, MV_PointChecker>);
    points.report = [](StepContext& c, int32_t code) {
        putRegion(c);
        for (int32_t i = 1; i <= c.numbers.at(0); ++i) {
            pugi::xml_node n = c.result.append_child("Point");
            int32_t x = 0, y = 0;
            code = MV_PointListGetResult(held<PointList>(c), i, &x, &y);
            if (code == MV_OK) {
                putInteger(n, "PointX", x);
                putInteger(n, "PointY", y);
            }
        }
        return code;
    };
    rows.push_back(std::move(points));

    rows.push_back(makeRow("TrainShowGo", {},
                           [](StepContext& c) { return TrainShowGo(c.S, c.L, c.T, c.R, c.B, 20, 5); }));
    // The locator's score is not reported.
    rows.push_back(makeRow("UseShowGo", {}, [](StepContext& c) {
        int32_t l = c.L, t = c.T, r = c.R, b = c.B, score = 0;
        return UseShowGo(c.S, &l, &r, &t, &b, &score, 50);
    }));
}

}  // namespace demo
