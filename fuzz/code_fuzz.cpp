// code_fuzz.cpp: code finding, code windows, boxes, points and the locator over
// a small image made from arbitrary bytes. Header: width and height (one byte
// each, up to 256), planes (mono or colour), a rectangle, the code finding
// parameters and a locator window; then the pixels, repeated as needed.
#include "morvane.h"

#include <cstdlib>
#include <vector>

namespace {

// Reading past the end yields 0 instead of failing, and at stays put, so it doubles as the count
// of header bytes consumed.
struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Bytes 128 to 255 become -128 to -1 (0xFF gives -1), so negative minimum sizes are tried too.
    int32_t signedByte() { return static_cast<int8_t>(byte()); }
};

// Aborts in every build, unlike assert, which NDEBUG would remove.
void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header takes 22 bytes, so at least two remain for pixels and the modulo by count below
    // never divides by zero.
    if (size < 24) return 0;
    Reader in{data, size};
    const int32_t width = in.byte() + 1, height = in.byte() + 1;
    const int32_t planes = (in.byte() & 1) ? 3 : 1;
    // Each declarator is initialised in turn, so the byte order is fixed. The values are not
    // clipped to the image: the rectangle may be inverted or reach outside it.
    int32_t left = in.byte(), top = in.byte(), right = in.byte(), bottom = in.byte();
    // An odd byte forces the all-zero rectangle, which four independent bytes would rarely give.
    if (in.byte() & 1) left = top = right = bottom = 0;
    const int32_t minWidth = in.signedByte(), minHeight = in.signedByte();
    const int32_t contrast = in.byte(), black = in.byte(), white = in.byte();
    const int32_t factor = in.byte() % 5;
    const int32_t edge = in.byte(), dark = in.byte();
    const int32_t trainLeft = in.byte(), trainTop = in.byte(), trainRight = in.byte(),
                  trainBottom = in.byte(), minPatterns = in.byte() % 4, minScore = in.byte();
    const size_t header = in.at;
    const size_t count = size - header;

    // Exactly the pixels and no padding, so that a read past them shows.
    const int32_t line = width * planes;
    // At most 256 * 256 * 3 = 196608 bytes, so the size fits the int32_t passed on. The image is
    // wrapped around this memory, so the buffer must outlive it.
    std::vector<uint8_t> buffer(static_cast<size_t>(line) * static_cast<size_t>(height));
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = data[header + i % count];
    MVImage* image = nullptr;
    check(MV_WrapImage(&image, buffer.data(), static_cast<int32_t>(buffer.size()), width, height, planes,
                       planes, line, 1) == MV_OK);
    if (planes == 3) check(MV_FlipBGR(image) == MV_OK);

    CodeResults* codes = nullptr;
    // A marker that no successful search may leave; a refused one must leave it untouched.
    int32_t n = -1;
    const int32_t rc = MV_FindCodes(image, left, top, right, bottom, minWidth, minHeight, contrast, black,
                                    white, factor, edge, dark, &codes, &n);
    if (rc == MV_OK) {
        check(n >= 0);
        // Runs one index past the last code: that call must still return MV_OK but leave the -7
        // markers alone. With n = 0 only this case runs.
        for (int32_t i = 1; i <= n + 1; ++i) {
            int32_t h = -7, l = -7, t = -7, r = -7, b = -7;
            check(MV_GetCode(codes, i, &h, &l, &t, &r, &b) == MV_OK);
            if (i <= n) check(l <= r && t <= b && l >= 0 && t >= 0 && r < width && b < height);
            else check(h == -7 && l == -7);
        }
        check(MV_DeleteCode(&codes) == MV_OK && codes == nullptr);
    } else {
        check(codes == nullptr && n == -1);
    }

    MVImage* window = nullptr;
    // Copies, because the call writes its bounds back and the later calls need the original
    // rectangle.
    int32_t wl = left, wt = top, wr = right, wb = bottom;
    // Bounds are inclusive: 3 to 10 is 8 columns wide. A refusal is accepted.
    if (MV_FindCodeWindow(image, &window, &wl, &wt, &wr, &wb) == MV_OK)
        check(wl >= 0 && wt >= 0 && wl <= wr && wt <= wb && wr < width && wb < height &&
              MV_ImageWidth(window) == wr - wl + 1 && MV_ImageHeight(window) == wb - wt + 1);
    MV_DeleteImage(&window);

    RectList* boxes = nullptr;
    if (MV_AutoSegment(image, &window, left, top, right, bottom, &n, &boxes) == MV_OK) {
        for (int32_t i = 1; i <= n; ++i) {
            int32_t l, t, r, b;
            check(MV_RectListGetResult(boxes, i, &l, &t, &r, &b) == MV_OK);
            // A difference above 15 means a box spans at least 17 rows.
            check(l >= 0 && t >= 0 && r < width && b < height && b - t > 15);
        }
        // No boxes must also mean no list, so the delete below then gets a null pointer.
        check(n > 0 || boxes == nullptr);
    }
    MV_RectListDeleteResults(&boxes);
    MV_DeleteImage(&window);

    PointList* points = nullptr;
    if (MV_PointChecker(image, &window, left, top, right, bottom, &n, &points) == MV_OK) {
        for (int32_t i = 1; i <= n; ++i) {
            int32_t x, y;
            check(MV_PointListGetResult(points, i, &x, &y) == MV_OK);
            check(x >= 0 && x < width && y < height);
        }
    }
    MV_PointListDeleteResults(&points);
    MV_DeleteImage(&window);

    int32_t offset = 0, score = 0, l = 0, r = 0, t = 0, b = 0;
    TrainShowGo(image, trainLeft, trainTop, trainRight, trainBottom, 0, minPatterns);
    if (FindLocator(image, &offset, &score) == MV_OK) check(score >= 0 && score <= 100 && offset >= 0);
    if (UseShowGo(image, &l, &r, &t, &b, &score, minScore) == MV_OK) check(score >= 0 && score <= 100);
    TrainLocator(image, trainLeft, trainTop, trainRight, trainBottom);
    MV_DeleteImage(&image);
    return 0;
}
