// panes.cpp: painting of the image panes and the histogram pane.
#include "panes.h"

#include "mv_display.h"

#include <QMouseEvent>
#include <QPainter>

namespace demoui {

ImagePane::ImagePane(const QString& name, ImageSource source, QWidget* parent)
    : QFrame(parent), source_(std::move(source)) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setMinimumSize(96, 72);
    setToolTip(name);
}

// Gives back the reference that showPicture took.
ImagePane::~ImagePane() {
    MV_ReleasePicture(&picture_);
}

void ImagePane::showPicture(MVPicture* picture) {
    // Retained before the old one is released: if the same picture is passed again, releasing
    // first could drop its last reference.
    if (picture != nullptr) MV_RetainPicture(picture);
    // The previous picture goes, so that repeated use does not pile them up.
    MV_ReleasePicture(&picture_);
    picture_ = picture;
    update();
}

void ImagePane::setSelected(bool selected) {
    selected_ = selected;
    setFrameStyle(QFrame::Panel | (selected ? QFrame::Raised : QFrame::Sunken));
    update();
}

void ImagePane::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect area = imageArea();
    // A pane squeezed down to its frame has nothing to paint, and an image of zero size would have
    // no pixels to wrap.
    if (area.isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    const QSize device(qRound(area.width() * ratio), qRound(area.height() * ratio));
    if (raster_.size() != device) raster_ = QImage(device, QImage::Format_RGB32);
    raster_.fill(Qt::black);
    MVRaster dc{raster_.bits(), raster_.width(), raster_.height(), static_cast<int32_t>(raster_.bytesPerLine()),
                MV_RASTER_BGRX};
    QPainter painter(this);
    // A picture takes precedence over the slot's image. If its raster cannot be had, the code
    // falls through and paints the black raster, not the image.
    if (picture_ != nullptr) {
        MVRaster pictureRaster{};
        if (MV_GetPictureRaster(picture_, &pictureRaster) == MV_OK && pictureRaster.width > 0 &&
            pictureRaster.height > 0) {
            // This QImage only borrows the picture's pixels. The pane's own reference keeps them
            // alive, and the QImage must not outlive this block.
            const QImage shown(pictureRaster.pixels, pictureRaster.width, pictureRaster.height,
                               pictureRaster.stride, QImage::Format_RGB32);
            painter.drawImage(QRectF(area), shown);
            return;
        }
    } else {
        // The slot is resolved at every paint; an empty image leaves the pane black.
        MVImage* image = source_ ? source_() : nullptr;
        if (image != nullptr && MV_IsMVImage(image) != 0)
            MV_ImageTohDC(image, &dc, 0, 0, raster_.width(), raster_.height());
    }
    QImage view = raster_;
    view.setDevicePixelRatio(ratio);
    painter.drawImage(area.topLeft(), view);
}

void ImagePane::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even with the pointer outside it. The
    // rect test lets the user cancel a click by dragging off the pane.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

HistogramPane::HistogramPane(QWidget* parent) : QFrame(parent) {
    setObjectName("Histogram");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumSize(256 + 4, 100 + 4);
}

void HistogramPane::clear() {
    lines_.clear();
    update();
}

// Coordinates are graph units, scaled only when painting. Qt merges the repeated update calls, so
// adding many lines in a row costs one paint.
void HistogramPane::addLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    lines_.push_back({x1, y1, x2, y2, colour});
    update();
}

void HistogramPane::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    QPainter painter(this);
    painter.fillRect(area, Qt::black);
    // Stretches the graph to the pane. At 512 pixels wide sx is 2, and x = 10 is drawn at 10.5 * 2
    // = 21, the middle of its column. y has no such shift, so 100 is the bottom edge.
    const double sx = area.width() / 256.0, sy = area.height() / 100.0;
    for (const Line& line : lines_) {
        QPen pen(viewColour(line.colour));
        pen.setWidth(0);
        painter.setPen(pen);
        painter.drawLine(QPointF(area.x() + (line.x1 + 0.5) * sx, area.y() + line.y1 * sy),
                         QPointF(area.x() + (line.x2 + 0.5) * sx, area.y() + line.y2 * sy));
    }
}

}  // namespace demoui
