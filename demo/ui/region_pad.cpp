// region_pad.cpp: the pad's buttons and its repeat timer.
#include "region_pad.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

namespace demoui {

// Builds a 3 x 3 grid with the arrows on the edges and the modes in the centre and corners. The
// index in each table is also the number sent with Move, so reordering a table changes what
// listeners receive.
RegionPad::RegionPad(QWidget* parent) : QWidget(parent) {
    setObjectName("RegionPad");
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    struct Place {
        int row, column;
    };
    // Directions 0 up, 1 left, 2 right, 3 down at the edge centres.
    const Place arrowPlaces[4] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}};
    const Qt::ArrowType arrowTypes[4] = {Qt::UpArrow, Qt::LeftArrow, Qt::RightArrow, Qt::DownArrow};
    const char* const arrowNames[4] = {"Up", "Left", "Right", "Down"};
    for (int d = 0; d < 4; ++d) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrowTypes[d]);
        b->setObjectName(arrowNames[d]);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(28, 28);
        // Acts on pressed, not clicked, so the first step comes as the button goes down and
        // repeats until it is released. d is captured by value, since the loop variable is gone by
        // then.
        connect(b, &QToolButton::pressed, this, [this, d] { pressed(d); });
        connect(b, &QToolButton::released, this, &RegionPad::stopRepeat);
        grid->addWidget(b, arrowPlaces[d].row, arrowPlaces[d].column);
        arrows_[static_cast<std::size_t>(d)] = b;
    }
    // Modes 0 centre, 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
    const Place modePlaces[5] = {{1, 1}, {0, 0}, {0, 2}, {2, 0}, {2, 2}};
    const char* const modeTips[5] = {"Move the region", "Move the top-left corner", "Move the top-right corner",
                                     "Move the bottom-left corner", "Move the bottom-right corner"};
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    for (int m = 0; m < 5; ++m) {
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        b->setObjectName(QString("Mode%1").arg(m));
        b->setToolTip(modeTips[m]);
        b->setText(m == 0 ? QStringLiteral("\u25a1") : QStringLiteral("\u25aa"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(28, 28);
        // The explicit id is what checkedId and button(mode) work with. No button is checked here,
        // so the pad starts without a mode.
        modes_->addButton(b, m);
        grid->addWidget(b, modePlaces[m].row, modePlaces[m].column);
    }
    connect(&timer_, &QTimer::timeout, this, &RegionPad::timerTick);
}

// Gives -1 while no mode button is checked, and Move then carries that value.
int32_t RegionPad::MoveMode() const {
    return modes_->checkedId();
}

// A mode without a button, such as -1, clears the selection.
void RegionPad::setMoveMode(int32_t mode) {
    if (QAbstractButton* b = modes_->button(mode)) {
        b->setChecked(true);
        return;
    }
    // None checked: the group must let go of its exclusive hold for a moment.
    modes_->setExclusive(false);
    for (QAbstractButton* b : modes_->buttons()) b->setChecked(false);
    modes_->setExclusive(true);
}

QAbstractButton* RegionPad::modeButton(int32_t mode) const {
    return modes_->button(mode);
}

// Sends the first step at once and starts the timer for the following ones. The direction is kept
// for timerTick, which has no argument to carry it.
void RegionPad::pressed(int32_t direction) {
    direction_ = direction;
    const RepeatTicks::Tick tick = ticks_.press();
    timer_.start(tick.nextIntervalMs);
    emit Move(tick.step, MoveMode(), direction_);
}

void RegionPad::timerTick() {
    const RepeatTicks::Tick tick = ticks_.tick();
    // The interval is taken anew from each tick, so the repeat rate can change during a hold. The
    // mode is also read afresh, so a switch while an arrow is held applies from the next step.
    if (timer_.isActive()) timer_.setInterval(tick.nextIntervalMs);
    emit Move(tick.step, MoveMode(), direction_);
}

// Stops only the timer. The direction and tick state stay as they are until the next hold goes
// through pressed().
void RegionPad::stopRepeat() {
    timer_.stop();
}

}  // namespace demoui
