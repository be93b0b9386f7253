// repeat_ticks_test.cpp: the region pad's repeat timetable, without a clock.
#include "repeat_ticks.h"
#include "ui_tests.h"

#include <QTest>

class RepeatTicksTest : public QObject {
    Q_OBJECT
private slots:
    void timetable() {
        // Fires at 0, 175, 297, 382, 442 ms with step 1, then every 42 ms
        // with a step growing by 10 % per tick.
        demoui::RepeatTicks ticks;
        std::vector<std::pair<int, int>> got;  // (time of the tick, step)
        int at = 0;
        demoui::RepeatTicks::Tick t = ticks.press();
        got.push_back({at, t.step});
        for (int i = 0; i < 9; ++i) {
            at += t.nextIntervalMs;
            t = ticks.tick();
            got.push_back({at, t.step});
        }
        const std::vector<std::pair<int, int>> want = {{0, 1},   {175, 1}, {297, 1}, {382, 1}, {442, 1},
                                                       {484, 1}, {526, 1}, {568, 1}, {610, 1}, {652, 2}};
        QCOMPARE(got, want);
        QCOMPARE(t.nextIntervalMs, 42);
    }
    void stepGrowsToTheCap() {
        demoui::RepeatTicks ticks;
        ticks.press();
        int step = 0, total = 0, count = 0;
        // Two seconds of holding: far more movement than ticks.
        for (int at = 0; at < 2000; at += ticks.interval(), ++count) {
            step = ticks.tick().step;
            total += step;
        }
        QVERIFY(total > 10 * count);
        for (int i = 0; i < 100; ++i) step = ticks.tick().step;
        QCOMPARE(step, 256);
    }
    void pressStartsAgain() {
        demoui::RepeatTicks ticks;
        ticks.press();
        for (int i = 0; i < 60; ++i) ticks.tick();
        const demoui::RepeatTicks::Tick t = ticks.press();
        QCOMPARE(t.step, 1);
        QCOMPARE(t.nextIntervalMs, 175);
    }
};

static uitest::Register<RepeatTicksTest> registered("RepeatTicksTest");
#include "repeat_ticks_test.moc"
