// mv_display.cpp: painting, zoom, overlays and mouse events of the image view.
#include "mv_display.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace demoui {
namespace {

// Text overlays use one font at a fixed pixel size.
QFont overlayFont() {
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    return font;
}

}  // namespace

// Gives the single button behind a press or release event. Buttons other than the three named
// here, such as the side buttons, report 0.
int32_t buttonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return ButtonLeft;
    case Qt::RightButton: return ButtonRight;
    case Qt::MiddleButton: return ButtonMiddle;
    default: return 0;
    }
}

int32_t buttonMask(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? ButtonLeft : 0) | (buttons & Qt::RightButton ? ButtonRight : 0) |
           (buttons & Qt::MiddleButton ? ButtonMiddle : 0);
}

int32_t shiftMask(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? ShiftKey : 0) | (modifiers & Qt::ControlModifier ? CtrlKey : 0) |
           (modifiers & Qt::AltModifier ? AltKey : 0);
}

// Unpacks 0xBBGGRR: 0xFF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor viewColour(uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

MVDisplay::MVDisplay(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and MouseMove would stay
    // silent while the pointer just hovers.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before a paint, so each paint has to cover the whole
    // widget. renderRaster does that by filling the raster black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
}

// The source is stored before SetZoom, which resolves the image through it. Without an image
// SetZoom returns early and leaves the old region and percent, hence the separate update. Clearing
// heldHandle_ keeps a later `releasing` from dropping a slot's source.
void MVDisplay::setImageSource(ImageSource source) {
    source_ = std::move(source);
    heldHandle_ = nullptr;
    SetZoom(0, 0, 0);
    update();
}

void MVDisplay::setImage(MVImage* image) {
    setImageSource([image] { return image; });
    // Set last, because setImageSource has just cleared it.
    heldHandle_ = image;
}

// Only compares the pointer and never reads through it. A null or any handle other than the held
// one changes nothing.
void MVDisplay::releasing(MVImage* image) {
    if (image == nullptr || image != heldHandle_) return;
    source_ = nullptr;
    heldHandle_ = nullptr;
    update();
}

MVImage* MVDisplay::image() const {
    MVImage* image = source_ ? source_() : nullptr;
    // Sizes are read only through the exports, which check the registry.
    if (image == nullptr || MV_IsAllocated(image) == 0) return nullptr;
    return image;
}

// Rounds to whole device pixels: 333 wide at ratio 1.5 is 499.5 and gives 500. The minimum of 1
// keeps the divisions by the target size valid for a collapsed widget.
QSize MVDisplay::deviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(std::max(1, int(std::lround(width() * ratio))), std::max(1, int(std::lround(height() * ratio))));
}

// Starts from the whole image, then for a positive percent shrinks the region and moves it to the
// centre. Edges are inclusive, so a 640 wide image ends at 639. The percent is stored before
// regionChanged goes out, because DisplayFrame::follow reads it there.
void MVDisplay::SetZoom(double percent, double centreX, double centreY) {
    MVImage* shown = image();
    if (shown == nullptr) return;
    const int32_t w = MV_ImageWidth(shown), h = MV_ImageHeight(shown);
    region_.setLimits(w - 1, h - 1);
    region_.SetPosition(0, 0, w - 1, h - 1);
    zoomPercent_ = percent > 0 ? percent : 0;
    zoomX_ = centreX, zoomY_ = centreY;
    if (percent > 0) {
        // In double and held inside the image before any conversion: a tiny
        // percent or a huge view cannot overflow the region.
        const QSize device = deviceSize();
        const auto edge = [percent](int pixels, int32_t limit) {
            // 400 device pixels at 200 percent give a right edge of 200, so the region spans 201
            // units, 0 to 200. In a 150 wide image the edge would stop at 149.
            const double v = std::min(double(pixels) * 100.0 / percent, double(limit));
            return demo::roundHalfEven(v);
        };
        region_.setRight(edge(device.width(), w - 1));
        region_.setBottom(edge(device.height(), h - 1));
        // The size has to be settled before the region is moved as a whole. The clamp to 1e9 keeps
        // the rounded centre within 32 bits.
        region_.ClickPosition(demo::MoveWhole, demo::roundHalfEven(std::clamp(centreX, -1e9, 1e9)),
                              demo::roundHalfEven(std::clamp(centreY, -1e9, 1e9)));
    }
    emit regionChanged();
    update();
}

// Compares the limits recorded by the last SetZoom with the current size. Another image of the
// same size therefore keeps the zoom and position.
bool MVDisplay::regionFits(MVImage* shown) const {
    return region_.MaxRight() == MV_ImageWidth(shown) - 1 && region_.MaxBottom() == MV_ImageHeight(shown) - 1;
}

void MVDisplay::RefreshImage() {
    update();
}

// Adds to the list without asking for a repaint. The caller finishes a batch of Draw calls with
// DrawGraphics or RefreshImage. Items stay through zooming and image changes until ClearGraphics.
void MVDisplay::DrawCross(int32_t x, int32_t y, uint32_t colour) {
    clsDisplayItem item;
    item.DisplayItemType = clsDisplayItem::Cross;
    item.x = {x};
    item.y = {y};
    item.colour = colour;
    items_.push_back(std::move(item));
}

void MVDisplay::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    // A line that continues the last one in the same colour extends it: a
    // blob's perimeter becomes one polyline with the same pixels.
    if (!items_.empty()) {
        clsDisplayItem& last = items_.back();
        // Only the newest item can grow, and only at its end point: (0,0)-(5,0) followed by
        // (5,0)-(5,5) becomes three points. Any item drawn in between starts a new polyline.
        // openLine is tested first, and such items hold at least two points, so back() is valid.
        if (last.openLine && last.colour == colour && last.x.back() == x1 && last.y.back() == y1) {
            last.x.push_back(x2);
            last.y.push_back(y2);
            return;
        }
    }
    clsDisplayItem item;
    item.DisplayItemType = clsDisplayItem::Polyline;
    item.x = {x1, x2};
    item.y = {y1, y2};
    item.colour = colour;
    item.openLine = true;
    items_.push_back(std::move(item));
}

void MVDisplay::DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    clsDisplayItem item;
    item.DisplayItemType = clsDisplayItem::Polyline;
    // The first corner is repeated to close the outline. openLine stays false, so a DrawLine that
    // starts at this corner is not joined to the rectangle.
    item.x = {left, right, right, left, left};
    item.y = {top, top, bottom, bottom, top};
    item.colour = colour;
    items_.push_back(std::move(item));
}

// The position is the text's top-left corner. Whether it shows is decided at each paint by
// textFits, so a text can come and go as the view is zoomed or panned.
void MVDisplay::DrawString(const std::string& text, int32_t x, int32_t y, uint32_t colour) {
    clsDisplayItem item;
    item.DisplayItemType = clsDisplayItem::Text;
    item.x = {x};
    item.y = {y};
    item.text = text;
    item.colour = colour;
    items_.push_back(std::move(item));
}

void MVDisplay::ClearGraphics() {
    items_.clear();
    update();
}

void MVDisplay::DrawGraphics() {
    update();
}

void MVDisplay::setKeepAspect(bool keep) {
    keepAspect_ = keep;
    update();
}

QRect MVDisplay::target() const {
    const QSize device = deviceSize();
    if (!keepAspect_) return QRect(QPoint(0, 0), device);
    // The smaller scale lets both sides fit. A region of 200 x 100 units on 400 x 400 device
    // pixels gets scale 2, so it fills 400 x 200 and starts at y = 100.
    const double scale = std::min(double(device.width()) / unitsWide(), double(device.height()) / unitsHigh());
    const int w = std::max(1, int(std::lround(unitsWide() * scale)));
    const int h = std::max(1, int(std::lround(unitsHigh() * scale)));
    return QRect((device.width() - w) / 2, (device.height() - h) / 2, w, h);
}

// Goes from widget to device pixels, then to a fraction of the target, then to region units. With
// 100 units shown in 200 pixels from y = 100, a position of 150 at ratio 1 lies 25 units below the
// region's top. Positions in the letterbox bars or outside the widget give coordinates outside the
// region; nothing is clamped here.
QPointF MVDisplay::toImage(QPointF widgetPos) const {
    const QRect t = target();
    const qreal ratio = devicePixelRatioF();
    return QPointF((widgetPos.x() * ratio - t.x()) * unitsWide() / t.width() + region_.Left(),
                   (widgetPos.y() * ratio - t.y()) * unitsHigh() / t.height() + region_.Top());
}

// The exact inverse of toImage. A change to one needs the same change in the other, or overlays
// and mouse events drift apart.
QPointF MVDisplay::toWidget(double x, double y) const {
    const QRect t = target();
    const qreal ratio = devicePixelRatioF();
    return QPointF((t.x() + (x - region_.Left()) * t.width() / unitsWide()) / ratio,
                   (t.y() + (y - region_.Top()) * t.height() / unitsHigh()) / ratio);
}

// Follows the visible height, not the image's, so a cross keeps about the same size on screen at
// any zoom: 480 units give an arm of 12.
int32_t MVDisplay::crossArm() const {
    return static_cast<int32_t>(demo::roundHalfEven(unitsHigh() / 40.0));
}

bool MVDisplay::textFits(int32_t u, int32_t v, std::size_t characters) const {
    // Each character reserves 10 units, and the same room is required to the right and below. Five
    // characters in a view of 200 x 100 units need u below 150 and v below 50. The 64-bit product
    // cannot overflow for a long text.
    const int64_t room = 10 * static_cast<int64_t>(characters);
    return u >= 0 && v >= 0 && unitsWide() - room > u && unitsHigh() - room > v;
}

void MVDisplay::renderRaster(MVImage* shown) {
    const QSize device = deviceSize();
    // The raster is kept between paints and only remade for a new size.
    if (raster_.size() != device) raster_ = QImage(device, QImage::Format_RGB32);
    // Done before the null check, so that a view without an image and the letterbox bars come out
    // black.
    raster_.fill(Qt::black);
    if (shown == nullptr) return;
    const QRect t = target();
    // Wraps the raster's own memory, so the library writes straight into it. It must be built
    // after the raster may have been remade, since that replaces the buffer.
    MVRaster dc{raster_.bits(), raster_.width(), raster_.height(), static_cast<int32_t>(raster_.bytesPerLine()),
                MV_RASTER_BGRX};
    // Only the visible region is sampled; errors leave the view black.
    MV_ImageAreaTohDC(shown, &dc, region_.Left(), region_.Top(), region_.Right(), region_.Bottom(), t.x(), t.y(),
                      t.width(), t.height());
}

void MVDisplay::paintItems(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(overlayFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    const int32_t l = region_.Left(), t = region_.Top(), a = crossArm();
    // Line coordinates sit on pixel centres.
    const auto centre = [&](double x, double y) { return toWidget(x + 0.5, y + 0.5); };
    for (const clsDisplayItem& item : items_) {
        QPen pen(viewColour(item.colour));
        pen.setWidth(0);  // one device pixel at any zoom
        painter.setPen(pen);
        switch (item.DisplayItemType) {
        case clsDisplayItem::Cross: {
            const double x = item.x[0], y = item.y[0];
            painter.drawLine(centre(x - a, y), centre(x + a, y));
            painter.drawLine(centre(x, y - a), centre(x, y + a));
            break;
        }
        case clsDisplayItem::Polyline: {
            QPolygonF points;
            // The shorter list sets the number of points, so x and y of unequal length are never
            // read past their end.
            for (std::size_t i = 0; i < item.x.size() && i < item.y.size(); ++i)
                points << centre(item.x[i], item.y[i]);
            painter.drawPolyline(points);
            break;
        }
        case clsDisplayItem::Text: {
            // Position relative to the visible region, negative once the anchor has moved out to
            // the left or above. textFits then hides the whole text.
            const int32_t u = item.x[0] - l, v = item.y[0] - t;
            if (!textFits(u, v, item.text.size())) break;
            const QPointF at = toWidget(item.x[0], item.y[0]);
            // The huge rectangle and TextDontClip keep the text from being cut at a box; only the
            // widget's edge limits it.
            painter.drawText(QRectF(at, QSizeF(1e5, 1e5)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             QString::fromStdString(item.text));
            break;
        }
        default: break;
        }
    }
}

void MVDisplay::paintEvent(QPaintEvent*) {
    // The slot is resolved now: an image deleted or replaced since the last
    // paint is never read through an old handle.
    MVImage* shown = image();
    // SetZoom asks for another paint from inside this one. That ends after one round, because the
    // region fits the image from then on.
    if (shown != nullptr && !regionFits(shown)) SetZoom(0, 0, 0);
    renderRaster(shown);
    QPainter painter(this);
    QImage view = raster_;
    // The ratio is set on a copy, so raster_ itself stays in plain device pixels. It makes one
    // raster pixel land on one screen pixel.
    view.setDevicePixelRatio(devicePixelRatioF());
    painter.drawImage(QPointF(0, 0), view);
    if (shown != nullptr) paintItems(painter);
}

void MVDisplay::resizeEvent(QResizeEvent*) {
    // A zoomed view keeps its percent and centre at the new size.
    if (zoomPercent_ > 0) {
        // The middle of the inclusive edges: 100 to 299 gives 199.5. A fitted view needs nothing
        // here, because target() is worked out afresh from the widget's size.
        const double x = (region_.Left() + region_.Right()) / 2.0, y = (region_.Top() + region_.Bottom()) / 2.0;
        SetZoom(zoomPercent_, x, y);
    }
}

// Opens a gesture. The stored position and the clock reset here are what mouseReleaseEvent uses to
// tell a click from a drag, and they are set before MouseDown so that its handlers see a complete
// state.
void MVDisplay::press(QMouseEvent* event) {
    const QPointF p = toImage(event->position());
    pressed_ = true;
    pressButton_ = buttonNumber(event->button());
    pressX_ = static_cast<int32_t>(demo::roundHalfEven(p.x()));
    pressY_ = static_cast<int32_t>(demo::roundHalfEven(p.y()));
    clock_->reset();
    emit MouseDown(pressButton_, shiftMask(event->modifiers()), pressX_, pressY_);
}

void MVDisplay::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    press(event);
}

// Qt sends this event in place of the second press, so press() must run here too, or the second
// release would find no gesture. With quick releases the order is MouseDown, MouseUp, Click,
// MouseDown, DblClick, MouseUp, Click.
void MVDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    press(event);
    emit DblClick(pressX_, pressY_);
}

// Reports the buttons held as a mask, left and right together as 3. Coordinates are cut towards
// zero, while press and release round them: 10.7 is 10 here and 11 there. The clamp keeps far
// positions within 32 bits.
void MVDisplay::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = toImage(event->position());
    emit MouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()),
                   static_cast<int32_t>(std::clamp(std::trunc(p.x()), -1e9, 1e9)),
                   static_cast<int32_t>(std::clamp(std::trunc(p.y()), -1e9, 1e9)));
}

void MVDisplay::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a press here (pressed elsewhere) has no gesture.
    if (!pressed_) return;
    // One flag serves all the buttons. With two held, the first release ends the gesture and the
    // second reports nothing.
    pressed_ = false;
    const QPointF p = toImage(event->position());
    const int32_t x = static_cast<int32_t>(demo::roundHalfEven(p.x()));
    const int32_t y = static_cast<int32_t>(demo::roundHalfEven(p.y()));
    const int64_t ms = demo::roundHalfEven(clock_->elapsedMs());
    // Time alone decides, not distance. Up to 500 ms gives MouseUp and then Click at the press
    // position; from 501 ms there is only a Drag, with no MouseUp.
    if (ms < 501) {
        emit MouseUp(buttonNumber(event->button()), shiftMask(event->modifiers()), x, y);
        emit Click(pressX_, pressY_);
    } else {
        emit Drag(pressX_, pressY_, x, y, static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
    }
}

void MVDisplay::wheelEvent(QWheelEvent* event) {
    // Qt counts 120 per notch. Finer wheels send parts of it, so 30 becomes a quarter notch, and a
    // purely horizontal turn gives 0.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) zoomAt(event->position(), notches);
    event->accept();
}

void MVDisplay::zoomAt(QPointF at, double notches) {
    MVImage* shown = image();
    if (shown == nullptr) return;
    const int32_t w = MV_ImageWidth(shown), h = MV_ImageHeight(shown);
    const QSize device = deviceSize();
    // The percent now, for a fitted view the one at which the wider side fits.
    const double current = zoomPercent_ > 0 ? zoomPercent_ : 100.0 * target().width() / unitsWide();
    // At or below this percent the region would reach past the image on at least one side, so the
    // whole image is shown instead. An image of 1600 x 600 on 800 x 600 device pixels gives
    // max(50, 100) = 100.
    const double whole = std::max(100.0 * device.width() / w, 100.0 * device.height() / h);
    // Negative notches shrink the percent: one step back is a factor of 0.8. At the cap of 3200 an
    // image pixel covers 32 screen pixels.
    const double percent = std::min(current * std::pow(1.25, notches), 3200.0);
    // Must be taken before SetZoom, since toImage depends on the region that SetZoom replaces.
    const QPointF point = toImage(at);
    if (percent <= whole) {
        SetZoom(0, 0, 0);
        return;
    }
    // The new region keeps the point at the same fraction of the view.
    const double fx = (point.x() - region_.Left()) / unitsWide(), fy = (point.y() - region_.Top()) / unitsHigh();
    // The extra 1 matches SetZoom's inclusive edge: 400 pixels at 200 percent show 201 units.
    const double unitsX = std::min(device.width() * 100.0 / percent + 1, double(w));
    const double unitsY = std::min(device.height() * 100.0 / percent + 1, double(h));
    // Moves from the point to the middle of the new region, then takes off 0.5 to get from pixel
    // corners to a pixel index: units 0 to 200 have their middle at 100.5, which is pixel 100.
    SetZoom(percent, point.x() + (0.5 - fx) * unitsX - 0.5, point.y() + (0.5 - fy) * unitsY - 0.5);
}

void MVDisplay::zoomActualSize() {
    const QPointF centre = toImage(QPointF(width() / 2.0, height() / 2.0));
    SetZoom(100, centre.x(), centre.y());
}

void MVDisplay::panTo(int32_t left, int32_t top) {
    if (image() == nullptr) return;
    const int64_t w = unitsWide(), h = unitsHigh();
    // The last start that keeps the region inside: 640 columns with 201 visible allow a left of at
    // most 439. The inner max keeps the upper bound from falling below 0, which std::clamp
    // requires.
    const int64_t l = std::clamp<int64_t>(left, 0, std::max<int64_t>(0, region_.MaxRight() + 1 - w));
    const int64_t t = std::clamp<int64_t>(top, 0, std::max<int64_t>(0, region_.MaxBottom() + 1 - h));
    region_.SetPosition(l, t, l + w - 1, t + h - 1);
    emit regionChanged();
    update();
}

}  // namespace demoui

#include <QGridLayout>
#include <QScrollBar>

namespace demoui {

DisplayFrame::DisplayFrame(MVDisplay* view, QWidget* parent)
    : QWidget(parent), view_(view), horizontal_(new QScrollBar(Qt::Horizontal, this)),
      vertical_(new QScrollBar(Qt::Vertical, this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The frame becomes the view's Qt parent and deletes it along with the scroll bars.
    view_->setParent(this);
    grid->addWidget(view_, 0, 0);
    grid->addWidget(vertical_, 0, 1);
    grid->addWidget(horizontal_, 1, 0);
    // The names are built once from the view's name, so the view has to be named before it is
    // framed.
    horizontal_->setObjectName(view_->objectName() + "HScroll");
    vertical_->setObjectName(view_->objectName() + "VScroll");
    connect(view_, &MVDisplay::regionChanged, this, &DisplayFrame::follow);
    const auto pan = [this] {
        if (!following_) view_->panTo(horizontal_->value(), vertical_->value());
    };
    connect(horizontal_, &QScrollBar::valueChanged, this, pan);
    connect(vertical_, &QScrollBar::valueChanged, this, pan);
    // Sets the bars up for the view's present state, as no regionChanged has reached this frame
    // yet.
    follow();
}

void DisplayFrame::follow() {
    // setRange and setValue can fire valueChanged. Without this flag, the horizontal bar's change
    // would call panTo with the vertical bar's old value and move the view back.
    following_ = true;
    const demo::clsROI& r = view_->region();
    // Equals the largest left that panTo accepts, 439 for 201 of 640 columns, so the end of the
    // bar is the end of the image.
    const int32_t hidden = std::max(0, r.MaxRight() + 1 - view_->unitsWide());
    const int32_t hiddenY = std::max(0, r.MaxBottom() + 1 - view_->unitsHigh());
    const bool zoomed = view_->image() != nullptr && view_->zoomPercent() > 0;
    horizontal_->setRange(0, zoomed ? hidden : 0);
    horizontal_->setPageStep(view_->unitsWide());
    horizontal_->setValue(r.Left());
    vertical_->setRange(0, zoomed ? hiddenY : 0);
    vertical_->setPageStep(view_->unitsHigh());
    vertical_->setValue(r.Top());
    horizontal_->setVisible(zoomed && hidden > 0);
    vertical_->setVisible(zoomed && hiddenY > 0);
    following_ = false;
}

}  // namespace demoui
