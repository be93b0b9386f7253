// region_pad.h: the region controller: a 3 x 3 pad of arrow buttons at the
// edge centres and five mode buttons (centre and corners). A held arrow
// repeats with the accelerating timetable of RepeatTicks.
#pragma once

#include "repeat_ticks.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

class QAbstractButton;
class QButtonGroup;
class QToolButton;

namespace demoui {

class RegionPad : public QWidget {
    Q_OBJECT
public:
    explicit RegionPad(QWidget* parent = nullptr);

    // The checked mode button (0 centre, 1 top-left, 2 top-right,
    // 3 bottom-left, 4 bottom-right), -1 when none is checked.
    int32_t MoveMode() const;
    void setMoveMode(int32_t mode);
    // The arrow button of a direction (0 up, 1 left, 2 right, 3 down).
    QToolButton* arrow(int32_t direction) const { return arrows_[static_cast<std::size_t>(direction)]; }
    QAbstractButton* modeButton(int32_t mode) const;
    // Stops a held repeat (a sequence run excludes input).
    void stopRepeat();
    // One timer tick, as the repeat timer runs it (tests drive it directly).
    void timerTick();
    const QTimer& timer() const { return timer_; }

signals:
    void Move(int step, int moveMode, int direction);

private:
    void pressed(int32_t direction);

    std::array<QToolButton*, 4> arrows_{};
    QButtonGroup* modes_ = nullptr;
    QTimer timer_;
    RepeatTicks ticks_;
    int32_t direction_ = 0;
};

}  // namespace demoui
