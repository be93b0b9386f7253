// mv_display.h: the image view used for the main view and the magnifier. It
// paints the visible region of an image scaled to the widget through the
// library's display export, keeps overlay items in image coordinates, and
// turns mouse gestures into events in image coordinates.
#pragma once

#include "region.h"
#include "view_clock.h"

#include "morvane.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace demoui {

// One overlay item: a cross (one point), a polyline or a text.
struct clsDisplayItem {
    enum Type : int32_t { Cross = 0, Polyline = 1, Text = 2 };
    int32_t DisplayItemType = Cross;
    std::vector<int32_t> x, y;
    std::string text;
    uint32_t colour = 0;  // red in the low byte
    bool openLine = false;  // made by DrawLine: a joining line may extend it
};

// Mouse buttons and shift keys as the events report them.
enum : int32_t { ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 4 };
enum : int32_t { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

class MVDisplay : public QWidget {
    Q_OBJECT
public:
    // Where the image comes from: resolved at every paint, so that a slot
    // whose image was replaced or deleted never leaves a stale handle here.
    using ImageSource = std::function<MVImage*()>;

    explicit MVDisplay(QWidget* parent = nullptr);

    // The MVImage property: a slot reference; the whole image is shown.
    void setImageSource(ImageSource source);
    // A handle that no slot holds (a sequence's working image), shown until
    // `releasing` announces its deletion.
    void setImage(MVImage* image);
    // Drops the image if it is the handle shown.
    void releasing(MVImage* image);
    // The image shown now, or none (not registered or without pixels).
    MVImage* image() const;

    // The whole image (percent <= 0), or percent of screen pixels per image
    // pixel centred on (centreX, centreY). Does nothing without an image.
    void SetZoom(double percent, double centreX, double centreY);
    void RefreshImage();
    void DrawCross(int32_t x, int32_t y, uint32_t colour);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    void DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
    void DrawString(const std::string& text, int32_t x, int32_t y, uint32_t colour);
    void ClearGraphics();
    void DrawGraphics();

    // Wheel zoom: the image point under `at` stays there, x 1.25 per notch.
    void zoomAt(QPointF at, double notches);
    // 1:1 about the view's centre.
    void zoomActualSize();
    // Moves the visible region to start at (left, top), its size kept.
    void panTo(int32_t left, int32_t top);
    // Letterboxing instead of stretching; events follow the same transform.
    void setKeepAspect(bool keep);
    bool keepAspect() const { return keepAspect_; }
    void setClock(GestureClock* clock) { clock_ = clock; }

    const demo::clsROI& region() const { return region_; }
    double zoomPercent() const { return zoomPercent_; }
    const std::vector<clsDisplayItem>& items() const { return items_; }
    // Image coordinates (unrounded) of a widget position.
    QPointF toImage(QPointF widgetPos) const;
    // Widget position of image coordinates (pixel corners; add 0.5 for centres).
    QPointF toWidget(double x, double y) const;
    // The view's size in units (the visible region's size).
    int32_t unitsWide() const { return region_.Right() - region_.Left() + 1; }
    int32_t unitsHigh() const { return region_.Bottom() - region_.Top() + 1; }
    // Arm of a cross: the height in units / 40, rounded.
    int32_t crossArm() const;
    // Whether a text of n characters at unit position (u, v) is drawn.
    bool textFits(int32_t u, int32_t v, std::size_t characters) const;
    // The raster of the last paint (device pixels).
    const QImage& raster() const { return raster_; }
    // The widget's size in device pixels.
    QSize deviceSize() const;

signals:
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void Click(int x, int y);
    void DblClick(int x, int y);
    void Drag(int x1, int y1, int x2, int y2, int milliseconds);
    // The visible region changed (zoom, pan, another image).
    void regionChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // Where the region lands in device pixels (the whole widget, or the
    // letterboxed part of it).
    QRect target() const;
    void renderRaster(MVImage* image);
    void paintItems(class QPainter& painter) const;
    void press(QMouseEvent* event);
    // A region that no longer fits the image (the slot now holds another
    // size) falls back to the whole image.
    bool regionFits(MVImage* image) const;

    ImageSource source_;
    MVImage* heldHandle_ = nullptr;
    demo::clsROI region_;
    double zoomPercent_ = 0, zoomX_ = 0, zoomY_ = 0;
    std::vector<clsDisplayItem> items_;
    QImage raster_;
    bool keepAspect_ = false;
    LibraryStopwatch stopwatch_;
    GestureClock* clock_ = &stopwatch_;
    bool pressed_ = false;
    int32_t pressButton_ = 0, pressX_ = 0, pressY_ = 0;
};

// Mouse buttons and keyboard modifiers of Qt in the events' numbering.
int32_t buttonNumber(Qt::MouseButton button);
int32_t buttonMask(Qt::MouseButtons buttons);
int32_t shiftMask(Qt::KeyboardModifiers modifiers);
// A view colour (red in the low byte) as a Qt colour.
QColor viewColour(uint32_t colour);

}  // namespace demoui

class QScrollBar;

namespace demoui {

// The view with scroll bars that pan a zoomed region; they hide while the
// whole image is shown.
class DisplayFrame : public QWidget {
    Q_OBJECT
public:
    explicit DisplayFrame(MVDisplay* view, QWidget* parent = nullptr);
    MVDisplay* view() const { return view_; }
    QScrollBar* horizontal() const { return horizontal_; }
    QScrollBar* vertical() const { return vertical_; }

private:
    void follow();

    MVDisplay* view_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    bool following_ = false;
};

}  // namespace demoui
