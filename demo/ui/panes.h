// panes.h: the small image panes (Source1, Source2, Dest) and the histogram
// pane of the main window.
#pragma once

#include "morvane.h"

#include <QFrame>
#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace demoui {

// A pane paints the whole image of its slot stretched over its client area,
// or a picture object when one was given to it.
class ImagePane : public QFrame {
    Q_OBJECT
public:
    using ImageSource = std::function<MVImage*()>;
    ImagePane(const QString& name, ImageSource source, QWidget* parent = nullptr);
    ~ImagePane() override;

    // Shows a picture instead of the image; the pane keeps its own
    // reference and drops the one it held (none goes back to the image).
    void showPicture(MVPicture* picture);
    MVPicture* picture() const { return picture_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The client area that the image fills.
    QRect imageArea() const { return contentsRect(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    ImageSource source_;
    MVPicture* picture_ = nullptr;
    QImage raster_;
    bool selected_ = false;
};

// The histogram graph: 256 units wide and 100 high, y growing downwards.
class HistogramPane : public QFrame {
    Q_OBJECT
public:
    explicit HistogramPane(QWidget* parent = nullptr);
    void clear();
    void addLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    std::size_t lineCount() const { return lines_.size(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Line {
        int32_t x1, y1, x2, y2;
        uint32_t colour;
    };
    std::vector<Line> lines_;
};

}  // namespace demoui
