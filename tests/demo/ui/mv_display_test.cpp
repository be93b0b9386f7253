// mv_display_test.cpp: the image view's zoom, overlay rules, gestures and
// its handling of images that go away, and its pictures compared with the
// display layer's sampling rule.
#include "mv_display.h"
#include "support/images.h"
#include "ui_tests.h"
#include "view_fakes.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

using demoui::MVDisplay;

// A view of a fixed size showing an image, with the fake clock.
struct View {
    mvtest::Image image;
    MVDisplay view;
    uitest::FakeClock clock;
    View(int32_t w, int32_t h, int32_t planes, int viewW, int viewH, uint32_t seed = 7)
        : image(mvtest::randomImage(w, h, planes, seed)) {
        view.resize(viewW, viewH);
        view.setClock(&clock);
        view.setImage(image.get());
    }
};

QList<QVariant> args(std::initializer_list<int> values) {
    QList<QVariant> list;
    for (int v : values) list << v;
    return list;
}

// The colour the display layer gives a pixel of the image (plane 0 red).
QRgb expectedColour(MVImage* image, int32_t x, int32_t y) {
    const int32_t v = MV_GetImagePixel(image, x, y);
    if (MV_ImageDepth(image) == 1) return qRgb(v & 0xFF, v & 0xFF, v & 0xFF);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

}  // namespace

class DisplayTest : public QObject {
    Q_OBJECT
private slots:
    void pressAndReleaseTiming() {
        // Released after 300 ms: MouseUp at the rounded position, then Click;
        // after 700 ms: Drag from the press to the release with the time.
        View v(100, 80, 1, 100, 80);
        QSignalSpy down(&v.view, &MVDisplay::MouseDown), up(&v.view, &MVDisplay::MouseUp),
            click(&v.view, &MVDisplay::Click), drag(&v.view, &MVDisplay::Drag);
        QTest::mousePress(&v.view, Qt::LeftButton, {}, QPoint(10, 20));
        QCOMPARE(v.clock.resets, 1);
        v.clock.now = 300;
        QTest::mouseRelease(&v.view, Qt::LeftButton, {}, QPoint(12, 21));
        QCOMPARE(down.size(), 1);
        QCOMPARE(down.at(0), args({1, 0, 10, 20}));
        QCOMPARE(up.size(), 1);
        QCOMPARE(up.at(0), args({1, 0, 12, 21}));
        QCOMPARE(click.at(0), args({10, 20}));
        QCOMPARE(drag.size(), 0);

        QTest::mousePress(&v.view, Qt::LeftButton, {}, QPoint(30, 40));
        v.clock.now = 700;
        QTest::mouseRelease(&v.view, Qt::LeftButton, {}, QPoint(50, 60));
        QCOMPARE(up.size(), 1);
        QCOMPARE(drag.size(), 1);
        QCOMPARE(drag.at(0), args({30, 40, 50, 60, 700}));
        // 500.4 ms rounds to 500, still a MouseUp; 500.5 rounds to 500 too
        // (ties to even); 500.6 is a Drag.
        for (const auto& [ms, isDrag] : std::vector<std::pair<double, bool>>{{500.4, false}, {500.5, false}, {500.6, true}}) {
            QTest::mousePress(&v.view, Qt::LeftButton, {}, QPoint(5, 5));
            v.clock.now = ms;
            QTest::mouseRelease(&v.view, Qt::LeftButton, {}, QPoint(5, 5));
            QCOMPARE(drag.size() == 2, isDrag);
            if (isDrag) QCOMPARE(drag.at(1).at(4).toInt(), 501);
        }
    }

    void buttonsAndShiftKeys() {
        struct Case {
            const char* what;
            Qt::MouseButton button;
            Qt::KeyboardModifiers modifiers;
            int number, shift;
        } cases[] = {
            {"left", Qt::LeftButton, {}, 1, 0},
            {"right with Shift", Qt::RightButton, Qt::ShiftModifier, 2, 1},
            {"middle with Ctrl and Alt", Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, 4, 6},
        };
        View v(100, 80, 1, 100, 80);
        for (const Case& c : cases) {
            QSignalSpy up(&v.view, &MVDisplay::MouseUp);
            QTest::mousePress(&v.view, c.button, c.modifiers, QPoint(3, 4));
            QTest::mouseRelease(&v.view, c.button, c.modifiers, QPoint(3, 4));
            QVERIFY2(up.size() == 1, c.what);
            QVERIFY2(up.at(0) == args({c.number, c.shift, 3, 4}), c.what);
        }
    }

    void positionsRoundAndTruncate() {
        // Four units per pixel of the widget: 0.5 units per widget pixel.
        View v(50, 40, 1, 100, 80);
        QSignalSpy down(&v.view, &MVDisplay::MouseDown), move(&v.view, &MVDisplay::MouseMove);
        // Widget 5 is unit 2.5 (rounds to 2), widget 7 is 3.5 (rounds to 4).
        QTest::mousePress(&v.view, Qt::LeftButton, {}, QPoint(5, 7));
        QCOMPARE(down.at(0), args({1, 0, 2, 4}));
        QTest::mouseMove(&v.view, QPoint(7, 9));
        QVERIFY(!move.isEmpty());
        QCOMPARE(move.last().at(2).toInt(), 3);  // 3.5 truncated
        QCOMPARE(move.last().at(3).toInt(), 4);  // 4.5 truncated
    }

    void releaseWithoutPressIsIgnored() {
        View v(100, 80, 1, 100, 80);
        QSignalSpy up(&v.view, &MVDisplay::MouseUp), drag(&v.view, &MVDisplay::Drag);
        v.clock.now = 900;
        QTest::mouseRelease(&v.view, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(up.size() + drag.size(), 0);
    }

    void overlayRules() {
        // A view 400 units high has arms of 10 units.
        View tall(100, 400, 1, 100, 200);
        QCOMPARE(tall.view.unitsHigh(), 400);
        QCOMPARE(tall.view.crossArm(), 10);
        // 100 units wide: 10 characters at x = 95 do not fit, 3 at x = 60 do.
        View v(100, 100, 1, 100, 100);
        QVERIFY(!v.view.textFits(95, 0, 10));
        QVERIFY(v.view.textFits(60, 0, 3));
        QVERIFY(!v.view.textFits(-1, 0, 1));
        QVERIFY(!v.view.textFits(0, 71, 3));  // likewise for the height
    }

    void joinedLinesBecomeOnePolyline() {
        View v(100, 100, 1, 100, 100);
        v.view.DrawLine(1, 1, 5, 1, 0xFF0000);
        v.view.DrawLine(5, 1, 5, 9, 0xFF0000);
        v.view.DrawLine(5, 9, 1, 1, 0x00FF00);  // another colour starts a new item
        v.view.DrawRect(0, 0, 3, 3, 0x00FF00);
        v.view.DrawLine(0, 0, 1, 1, 0x00FF00);  // a rectangle is never extended
        const auto& items = v.view.items();
        QCOMPARE(items.size(), std::size_t(4));
        QCOMPARE(items[0].x, (std::vector<int32_t>{1, 5, 5}));
        QCOMPARE(items[0].y, (std::vector<int32_t>{1, 1, 9}));
        QCOMPARE(items[2].x, (std::vector<int32_t>{0, 3, 3, 0, 0}));
        v.view.ClearGraphics();
        QVERIFY(v.view.items().empty());
    }

    void setZoom() {
        View v(640, 480, 1, 200, 150);
        // The whole image for a percent of 0 or below, whatever came before.
        for (double percent : {50.0, 0.0, 400.0, -3.0}) {
            v.view.SetZoom(percent, 100, 100);
            if (percent <= 0) {
                QCOMPARE(v.view.region().Left(), 0);
                QCOMPARE(v.view.region().Right(), 639);
                QCOMPARE(v.view.region().Bottom(), 479);
            }
        }
        // 100 % centred on (50, 40): Right = 200, Bottom = 150, then centred.
        v.view.SetZoom(100, 50, 40);
        QCOMPARE(v.view.unitsWide(), 201);
        QCOMPARE(v.view.unitsHigh(), 151);
        QCOMPARE(v.view.region().Left(), 0);  // held inside the image
        v.view.SetZoom(100, 320, 240);
        QCOMPARE(v.view.region().Left() + v.view.region().Right(), 640);
        QCOMPARE(v.view.region().Top() + v.view.region().Bottom(), 480);
        // Extreme percents and centres stay inside the image.
        for (double percent : {1e-300, 0.001, 1e9, 1e300}) {
            for (double c : {-1e300, 1e300, 100.0}) {
                v.view.SetZoom(percent, c, c);
                const demo::clsROI& r = v.view.region();
                QVERIFY(r.Left() >= 0 && r.Left() <= r.Right() && r.Right() <= 639);
                QVERIFY(r.Top() >= 0 && r.Top() <= r.Bottom() && r.Bottom() <= 479);
            }
        }
        // Without an image nothing changes.
        MVDisplay empty;
        empty.SetZoom(100, 5, 5);
        QCOMPARE(empty.region().Right(), 9);
    }

    void imagesThatGoAway() {
        // A slot resolved at each paint: the deleted image is never read.
        mvtest::Image slot = mvtest::randomImage(30, 20, 1, 3);
        MVDisplay view;
        view.resize(60, 40);
        view.setImageSource([&] { return slot.get(); });
        QVERIFY(view.image() == slot.get());
        MV_DeleteImage(slot.out());
        QVERIFY(view.image() == nullptr);
        const QImage black = view.grab().toImage();
        QCOMPARE(black.pixel(10, 10), qRgb(0, 0, 0));
        // A slot holding an image of another size shows all of it.
        *slot.out() = nullptr;
        mvtest::Image bigger = mvtest::randomImage(90, 70, 1, 4);
        MV_CreateCopyImage(bigger.get(), slot.out());
        view.grab();
        QCOMPARE(view.region().Right(), 89);

        // A handle no slot holds is dropped when its deletion is announced.
        mvtest::Image working = mvtest::randomImage(30, 20, 1, 5);
        view.setImage(working.get());
        QVERIFY(view.image() == working.get());
        view.releasing(bigger.get());  // another image: kept
        QVERIFY(view.image() == working.get());
        view.releasing(working.get());
        QVERIFY(view.image() == nullptr);
    }

    void wheelZoomKeepsThePointUnderThePointer() {
        View v(640, 480, 3, 320, 240);
        const QPointF at(80, 60);
        const auto wheel = [&](int notches) {
            QWheelEvent e(at, v.view.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(&v.view, &e);
        };
        double percent = 50;  // the fitted view shows 320 of 640 columns
        for (int i = 0; i < 6; ++i) {
            const QPointF before = v.view.toImage(at);
            wheel(1);
            percent *= 1.25;
            QVERIFY(std::abs(v.view.zoomPercent() - percent) < 1e-9);
            const QPointF after = v.view.toImage(at);
            QVERIFY2(std::abs(before.x() - after.x()) <= 1 && std::abs(before.y() - after.y()) <= 1,
                     qPrintable(QString("%1,%2 became %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        }
        for (int i = 0; i < 40; ++i) wheel(1);
        QCOMPARE(v.view.zoomPercent(), 3200.0);
        for (int i = 0; i < 60; ++i) wheel(-1);
        QCOMPARE(v.view.zoomPercent(), 0.0);
        QCOMPARE(v.view.unitsWide(), 640);
        // 1:1 keeps the view's centre (away from the edges, which hold it).
        v.view.SetZoom(400, 320, 240);
        const QPointF centre = v.view.toImage(QPointF(160, 120));
        v.view.zoomActualSize();
        QCOMPARE(v.view.zoomPercent(), 100.0);
        QVERIFY(std::abs(v.view.toImage(QPointF(160, 120)).x() - centre.x()) <= 1);
    }

    void keepAspectLetterboxes() {
        View v(200, 50, 1, 200, 100);
        v.view.setKeepAspect(true);
        // The image fills the middle half; events map through the same transform.
        QSignalSpy down(&v.view, &MVDisplay::MouseDown);
        QTest::mousePress(&v.view, Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(down.at(0), args({1, 0, 100, 25}));
        const QImage shot = v.view.grab().toImage();
        QCOMPARE(shot.pixel(10, 10), qRgb(0, 0, 0));
        QCOMPARE(shot.pixel(10, 40), expectedColour(v.image.get(), 10, 15));
    }
};

class DisplayScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void imageAreaIsNearestNeighbourSampling() {
        struct Case {
            const char* what;
            int32_t planes;
            double percent;
        } cases[] = {{"mono fitted", 1, 0}, {"colour fitted", 3, 0}, {"colour zoomed", 3, 250}};
        for (const Case& c : cases) {
            View v(37, 23, c.planes, 100, 60, 21);
            v.view.SetZoom(c.percent, 20, 11);
            const QImage shot = v.view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const demo::clsROI& r = v.view.region();
            int wrong = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x) {
                    const int32_t sx = r.Left() + x * v.view.unitsWide() / 100;
                    const int32_t sy = r.Top() + y * v.view.unitsHigh() / 60;
                    wrong += shot.pixel(x, y) != expectedColour(v.image.get(), sx, sy);
                }
            if (wrong != 0) uitest::keepGrab(shot, std::string("sampling ") + c.what);
            QVERIFY2(wrong == 0, c.what);
        }
    }

    void overlayPixels() {
        // A black 100 x 100 image at one unit per pixel.
        mvtest::Image black = mvtest::makeImage(100, 100, 1, [](int, int, int) { return 0; });
        MVDisplay view;
        view.resize(100, 100);
        view.setImage(black.get());
        view.DrawCross(50, 40, 0xFF0000);               // blue: red in the low byte
        view.DrawRect(10, 60, 30, 80, 0x00FF00);        // green
        view.DrawLine(70, 10, 90, 10, 0x0000FF);        // red
        view.DrawGraphics();
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), red = qRgb(255, 0, 0);
        bool ok = true;
        const int arm = view.crossArm();  // 100 / 40 = 2.5, rounded to 2
        QCOMPARE(arm, 2);
        for (int d = -arm + 1; d <= arm - 1; ++d) ok &= shot.pixel(50 + d, 40) == blue && shot.pixel(50, 40 + d) == blue;
        ok &= shot.pixel(50 + arm + 1, 40) == qRgb(0, 0, 0) && shot.pixel(51, 41) == qRgb(0, 0, 0);
        for (int x = 10; x < 30; ++x) ok &= shot.pixel(x, 60) == green && shot.pixel(x, 80) == green;
        for (int y = 60; y < 80; ++y) ok &= shot.pixel(10, y) == green && shot.pixel(30, y) == green;
        ok &= shot.pixel(20, 70) == qRgb(0, 0, 0);
        for (int x = 70; x < 90; ++x) ok &= shot.pixel(x, 10) == red && shot.pixel(x, 9) == qRgb(0, 0, 0);
        if (!ok) uitest::keepGrab(shot, "overlay pixels");
        QVERIFY(ok);
    }

    void textInsideItsBox() {
        mvtest::Image black = mvtest::makeImage(100, 100, 1, [](int, int, int) { return 0; });
        MVDisplay view;
        view.resize(100, 100);
        view.setImage(black.get());
        view.DrawString("42", 20, 30, 0x00FFFF);         // yellow
        view.DrawString("0123456789", 95, 10, 0x00FFFF);  // does not fit: not drawn
        view.DrawGraphics();
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int inside = 0, outside = 0;
        const QRect box(20, 30, 20, 20);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb p = shot.pixel(x, y);
                if (p == qRgb(0, 0, 0)) continue;
                if (box.contains(x, y)) inside += p == qRgb(255, 255, 0);
                else ++outside;
            }
        if (inside == 0 || outside != 0) uitest::keepGrab(shot, "text box");
        QVERIFY(inside > 0);
        QCOMPARE(outside, 0);
    }
};

static uitest::Register<DisplayTest> registeredDisplay("DisplayTest");
static uitest::Register<DisplayScreenshotTest> registeredShots("DisplayScreenshotTest");
#include "mv_display_test.moc"
