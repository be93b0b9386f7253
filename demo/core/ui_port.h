// ui_port.h: what the demo's core asks of its user interface. The window
// implements it with widgets; tests use a recording double and the runner a
// headless one whose choosers cancel.
#pragma once

#include "morvane.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MVPicture;

namespace demo {

// The three image panes; the selected one decides the step's source.
enum class Pane { Source1, Source2, Dest };

// One drawing request of the result graphics, in the order they are made.
// Colours use the view's packing, red in the low byte: blue is 0xFF0000,
// green 0x00FF00, yellow 0x00FFFF.
struct DrawRequest {
    enum Kind {
        Cross,           // at (x1, y1)
        Line,            // from (x1, y1) to (x2, y2)
        Rectangle,       // corners (x1, y1) and (x2, y2), inclusive
        Text,            // text at (x1, y1)
        ClearOverlays,   // the main view's overlay list is emptied
        DrawOverlays,    // the main view draws its overlays
        Refresh,         // the main view repaints its image
        RepaintPane,     // the pane is repainted
        ClearHistogram,  // the histogram pane is emptied
        HistogramLine,   // a line in the histogram pane, 256 units wide
    };
    Kind kind = ClearOverlays;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0;
    std::string text;
    Pane pane = Pane::Dest;

    bool operator==(const DrawRequest&) const = default;

    static DrawRequest of(Kind kind, Pane pane = Pane::Dest) {
        DrawRequest r;
        r.kind = kind;
        r.pane = pane;
        return r;
    }
    static DrawRequest shape(Kind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
        DrawRequest r;
        r.kind = kind;
        r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2, r.colour = colour;
        return r;
    }
    static DrawRequest cross(int32_t x, int32_t y, uint32_t colour) { return shape(Cross, x, y, 0, 0, colour); }
    static DrawRequest label(int32_t x, int32_t y, uint32_t colour, std::string text) {
        DrawRequest r = shape(Text, x, y, 0, 0, colour);
        r.text = std::move(text);
        return r;
    }
};

inline constexpr uint32_t kBlue = 0xFF0000, kGreen = 0x00FF00, kYellow = 0x00FFFF;

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // An input box; none when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& prompt) = 0;
    virtual void messageBox(const std::string& text) = 0;
    // File and folder choosers starting at a folder, with a filter written as
    // "Description (*.ext)|*.ext"; none when cancelled.
    virtual std::optional<std::string> openFile(const std::string& folder, const std::string& filter) = 0;
    virtual std::optional<std::string> saveFile(const std::string& folder, const std::string& filter) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& folder) = 0;
    // The main window ignores input for this long after a chooser closed.
    virtual void disableWindow(int32_t milliseconds) = 0;
    // The function tree ignores input for this long after an expansion.
    virtual void disableTree(int32_t milliseconds) = 0;

    // Status fields.
    virtual void setMessage(const std::string& text) = 0;
    virtual void setTime(const std::string& text) = 0;
    virtual void setBusy(bool busy) = 0;

    // The main view shows an image (none clears it); drawing requests follow.
    virtual void showImage(MVImage* image) = 0;
    virtual void draw(const DrawRequest& request) = 0;
    // A pane shows a picture instead of its image; the picture is borrowed for
    // the call (MV_RetainPicture keeps it).
    virtual void showPicture(Pane pane, MVPicture* picture) = 0;
    virtual void selectPane(Pane pane) = 0;
    virtual Pane selectedPane() const = 0;
    // Sent before an image that the view may be showing is deleted.
    virtual void releasing(MVImage* image) = 0;
    // Progress of a sequence: step `done` of `total`.
    virtual void sequenceProgress(int32_t done, int32_t total) = 0;
};

// The runner's interface: choosers cancel, boxes answer nothing, and the rest
// is ignored, so that a step that asks for a file ends as cancelled.
class HeadlessInterface : public UserInterface {
public:
    std::optional<std::string> inputBox(const std::string&) override { return std::nullopt; }
    void messageBox(const std::string&) override {}
    std::optional<std::string> openFile(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseFolder(const std::string&) override { return std::nullopt; }
    void disableWindow(int32_t) override {}
    void disableTree(int32_t) override {}
    void setMessage(const std::string& text) override { message = text; }
    void setTime(const std::string& text) override { time = text; }
    void setBusy(bool) override {}
    void showImage(MVImage*) override {}
    void draw(const DrawRequest&) override {}
    void showPicture(Pane, MVPicture*) override {}
    void selectPane(Pane pane) override { selected = pane; }
    Pane selectedPane() const override { return selected; }
    void releasing(MVImage*) override {}
    void sequenceProgress(int32_t, int32_t) override {}

    std::string message, time;
    Pane selected = Pane::Source1;
};

}  // namespace demo
