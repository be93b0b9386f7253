// main_window_test.cpp: the window's flows on small synthetic pictures: the
// tree, parameter edits through the input box, region gestures, the pad and
// the keys, the magnifier, zoom commands, the clipboard, sequences with their
// progress, and the screenshot option of the program.
#include "main_window.h"
#include "documents.h"
#include "executor.h"
#include "view_handlers.h"
#include "support/images.h"
#include "ui_tests.h"
#include "view_fakes.h"

#include "live_records.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>

namespace {

using demoui::MainWindow;

// Looks a label up by object name. A name with no label gives "<no field Time>", for example, so a
// comparison fails with a readable text instead of dereferencing null.
QString field(MainWindow& w, const char* name) {
    QLabel* label = w.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString("<no field %1>").arg(name);
}

// A null or unallocated image gives an empty vector, so its planes are not touched.
std::vector<uint8_t> pixels(MVImage* image) {
    return image != nullptr && MV_IsAllocated(image) != 0 ? mvtest::allPlanes(image) : std::vector<uint8_t>();
}

// Pictures alive in the display layer.
std::size_t livePictures() {
    // The count covers the whole process, so a test takes it at its start and compares later
    // counts with that.
    return mv::LiveRecords<MVPicture>::size();
}

// Answers the next modal input box with a text.
void answerInputBox(const QString& reply) {
    // The zero timer fires once an event loop runs, which is the loop of the modal box itself.
    // Call this before the action that opens the box, because that action does not return until
    // the box closes. The text is captured by value since the caller's string may be gone by then.
    QTimer::singleShot(0, [reply] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        box->setTextValue(reply);
        box->accept();
    });
}

}  // namespace

// Drives a real window through clicks, keys and commands, then checks the labels, the tree, the
// settings document and the image slots. Qt Test calls init before each test slot and cleanup
// after it, so a test starts with a new window and edits to the program's state do not carry over.
class WindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindow> w;
    // Time for the main view is what a test writes into now, so whether a press is a click or a
    // drag does not depend on the speed of the machine.
    uitest::FakeClock clock;

    demo::Program& program() { return *w->program(); }
    int32_t node(const char* step) { return w->stepNode(step); }
    // The child of a step's tree node with the given text.
    int32_t childOf(int32_t parent, const char* text) { return program().catalogue.tree().childNamed(parent, text); }
    // Reads the region from the settings document, not from the tree, so tests can check the two
    // against each other. A missing ROI element gives ", , , " because pugixml returns empty
    // strings for absent attributes.
    std::string roi(const char* step) {
        const pugi::xml_node r = demo::findStep(program().catalogue.document(), step).child("ROI");
        return std::string(r.attribute("Left").value()) + ", " + r.attribute("Top").value() + ", " +
               r.attribute("Right").value() + ", " + r.attribute("Bottom").value();
    }
    QString itemText(int32_t id) { return w->item(id) ? w->item(id)->text(0) : QString("<no item>"); }
    // True when a step ran since the last call (its results document).
    bool ran(const char* step) {
        // The answer is taken before the reset, which discards the results it is read from. Asking
        // therefore also clears: tests call this without using the result to forget earlier runs,
        // so that a later true can only come from the action under test.
        const bool r = program().results.child("Results").child(step);
        program().results.reset();
        return r;
    }
    // The widget point whose image coordinates round to (x, y).
    QPoint viewPoint(double x, double y) {
        // The rounding to a whole widget pixel can shift the image position by a fraction of a
        // unit.
        return w->mainView()->toWidget(x, y).toPoint();
    }

private slots:
    void init() {
        w = std::make_unique<MainWindow>(uitest::testPaths(), uitest::testSettings());
        w->resize(1100, 760);
        w->show();
        // Mouse positions are worked out from the laid-out size of the view, so the window has to
        // be on screen before a test converts coordinates.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->mainView()->setClock(&clock);
    }
    // Members are destroyed in reverse order, which would end the clock before the window.
    // Resetting here removes the window while the clock its view uses still exists.
    void cleanup() { w.reset(); }

    void startsWithTheTreeAndPanes() {
        // The expansion test uses the top level items 1 to 3, so at least four are needed.
        QVERIFY(w->tree()->topLevelItemCount() > 3);
        for (const char* name : {"Source1", "Source2", "Dest", "mvdMain", "mvdZoom", "Histogram", "RegionPad",
                                 "TestStep", "EntireImage", "Message", "Time", "Coords", "Pixel", "Colour"})
            QVERIFY2(w->findChild<QWidget*>(name) != nullptr, name);
        QCOMPARE(w->mainView()->image(), program().source1.get());
        // The coordinates in the other tests assume this 64 x 48 picture.
        QCOMPARE(MV_ImageWidth(program().source1.get()), 64);
    }

    void blobStep() {
        QVERIFY(node("Blob") >= 0);
        w->clickNode(node("Blob"));
        QCOMPARE(field(*w, "Message"), QString("OK"));
        QVERIFY(QRegularExpression("^[0-9]+\\.[0-9]{4} msecs$").match(field(*w, "Time")).hasMatch());
        const pugi::xml_node result = program().results.child("Results").child("Blob");
        // Without this check a result with no blobs would pass, as the loop below would have
        // nothing to look at.
        QVERIFY(result.child("Blob"));
        const auto& items = w->mainView()->items();
        // For each blob in the results, the view must hold a blue cross at exactly the reported
        // centre.
        for (pugi::xml_node b = result.child("Blob"); b; b = b.next_sibling("Blob")) {
            const int32_t x = b.attribute("CentreX").as_int(), y = b.attribute("CentreY").as_int();
            const auto cross = [&](uint32_t colour) {
                return std::any_of(items.begin(), items.end(), [&](const demoui::clsDisplayItem& i) {
                    return i.DisplayItemType == demoui::clsDisplayItem::Cross && i.x[0] == x && i.y[0] == y &&
                           i.colour == colour;
                });
            };
            QVERIFY(cross(demo::kBlue));
        }
        // The green cross is accepted at any position.
        QVERIFY(std::any_of(items.begin(), items.end(), [](const demoui::clsDisplayItem& i) {
            return i.DisplayItemType == demoui::clsDisplayItem::Cross && i.colour == demo::kGreen;
        }));
    }

    void editParameterThroughTheInputBox() {
        const int32_t step = node("Binarise");
        const int32_t parameter = childOf(step, "LowerThreshold");
        QVERIFY(parameter >= 0);
        // The editable value is a child node of the parameter node; clicking it is what opens the
        // input box.
        const int32_t value = program().catalogue.tree().node(parameter).children.front();
        answerInputBox("77");
        w->clickNode(value);
        QCOMPARE(itemText(value), QString("77"));
        // The edit has to reach the settings document as well as the tree text, since the two are
        // stored separately.
        QCOMPARE(std::string(demo::findStep(program().catalogue.document(), "Binarise")
                                 .child("LowerThreshold").attribute("Value").value()), std::string("77"));
        QVERIFY(ran("Binarise"));
        // Cancelled: nothing changes, the step still runs.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) static_cast<QDialog*>(box)->reject();
        });
        w->clickNode(value);
        QCOMPARE(itemText(value), QString("77"));
    }

    void expansionCollapsesTheOthersOncePerGesture() {
        QTreeWidget* tree = w->tree();
        QTreeWidgetItem* a = tree->topLevelItem(1);
        QTreeWidgetItem* b = tree->topLevelItem(2);
        QTreeWidgetItem* c = tree->topLevelItem(3);
        tree->expandItem(a);
        QVERIFY(a->isExpanded());
        // A second expansion from the same gesture does not collapse the first.
        tree->expandItem(b);
        QVERIFY(a->isExpanded() && b->isExpanded());
        // The pause ends the gesture. Without it the next expansion would still count as part of
        // the first one, and a and b would stay open.
        QTest::qWait(150);
        tree->expandItem(c);
        QVERIFY(c->isExpanded());
        QVERIFY(!a->isExpanded() && !b->isExpanded());
        // A click on a visible function node selects and runs it (once the
        // tree takes input again).
        QTest::qWait(150);
        QTreeWidgetItem* first = c->child(0);
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget. The item has a rectangle only because its parent c is expanded.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(first).center());
        // The item carries its catalogue node number in UserRole, which links the tree widget to
        // the catalogue.
        QCOMPARE(program().catalogue.selectedStep(), first->data(0, Qt::UserRole).toInt());
    }

    void entireImageButton() {
        w->clickNode(node("SobelFilter"));
        demo::mainViewDrag(program(), 3, 4, 20, 30);
        // Forgets the runs caused by the selection and the drag, so the last check proves that the
        // button itself ran the step.
        ran("SobelFilter");
        QTest::mouseClick(w->findChild<QPushButton*>("EntireImage"), Qt::LeftButton);
        // Four zeros are how the settings store a region that means the entire image.
        QCOMPARE(roi("SobelFilter"), std::string("0, 0, 0, 0"));
        QCOMPARE(itemText(program().catalogue.regionNode()), QString("0, 0, 0, 0"));
        QVERIFY(ran("SobelFilter"));
    }

    void dragARegion() {
        w->clickNode(node("SobelFilter"));
        ran("SobelFilter");
        demoui::MVDisplay* view = w->mainView();
        QTest::mousePress(view, Qt::LeftButton, {}, viewPoint(40, 30));
        // A press held for more than 500 ms is reported as a drag; a shorter one would be a click
        // and would not draw this region.
        clock.now = 700;
        QTest::mouseMove(view, viewPoint(20, 25));
        QTest::mouseRelease(view, Qt::LeftButton, {}, viewPoint(10, 5));
        // Dragging from (40, 30) up and left to (10, 5) still gives ordered edges, with Left below
        // Right and Top below Bottom. The position passed on the way leaves no trace.
        QCOMPARE(QString::fromStdString(roi("SobelFilter")), QString("10, 5, 40, 30"));
        QCOMPARE(itemText(program().catalogue.regionNode()), QString("10, 5, 40, 30"));
        QVERIFY(ran("SobelFilter"));
        // A short click centres the region on the point (move mode 0).
        clock.now = 0;
        // Both edges of an axis move by the same amount: 10 and 40 become 15 and 45, 5 and 30
        // become 7 and 32, so the size stays 30 by 25.
        QTest::mouseClick(view, Qt::LeftButton, {}, viewPoint(30, 20));
        // dx = 30 - 25 = 5, dy = 20 - 17.5 = 2.5, rounded to 2.
        QCOMPARE(roi("SobelFilter"), std::string("15, 7, 45, 32"));
        QVERIFY(ran("SobelFilter"));
    }

    void nudgeByPadAndKeyboard() {
        w->clickNode(node("SobelFilter"));
        demo::mainViewDrag(program(), 10, 10, 20, 20);
        ran("SobelFilter");
        demoui::RegionPad* pad = w->pad();
        pad->setMoveMode(demo::MoveWhole);
        // The press ticks at once; the repeat ticks are driven by hand.
        QTest::mousePress(pad->arrow(demo::DirRight), Qt::LeftButton);
        QVERIFY(pad->timer().isActive());
        QCOMPARE(pad->timer().interval(), 175);
        // One tick from the press and four from here move the region five units right: Left goes
        // from 10 to 15 and Right from 20 to 25.
        for (int i = 0; i < 4; ++i) pad->timerTick();
        QTest::mouseRelease(pad->arrow(demo::DirRight), Qt::LeftButton);
        QVERIFY(!pad->timer().isActive());
        QCOMPARE(roi("SobelFilter"), std::string("15, 10, 25, 20"));
        // Nudging changes the region but does not run the step, unlike a drag or a click on the
        // view.
        QVERIFY(!ran("SobelFilter"));
        // Arrows on the main view: 1, with Shift 10.
        w->mainView()->setFocus();
        QTest::keyClick(w->mainView(), Qt::Key_Down);
        QTest::keyClick(w->mainView(), Qt::Key_Left, Qt::ShiftModifier);
        // Down adds 1 to Top and Bottom (10 to 11, 20 to 21); Shift with Left takes 10 from Left
        // and Right (15 to 5, 25 to 15).
        QCOMPARE(roi("SobelFilter"), std::string("5, 11, 15, 21"));
        QVERIFY(!ran("SobelFilter"));
        // No mode checked: nothing moves.
        pad->setMoveMode(-1);
        QCOMPARE(pad->MoveMode(), -1);
        QTest::keyClick(w->mainView(), Qt::Key_Down);
        QCOMPARE(roi("SobelFilter"), std::string("5, 11, 15, 21"));
    }

    void rightClickShowsTheMagnifier() {
        QTest::mouseClick(w->mainView(), Qt::RightButton, {}, viewPoint(50, 40));
        demoui::MVDisplay* zoom = w->zoomView();
        QCOMPARE(zoom->image(), program().source1.get());
        QCOMPARE(zoom->zoomPercent(), 100.0);
        // 200 x 150 at 100 % covers more than the 64 x 48 image: all of it.
        QCOMPARE(zoom->unitsWide(), 64);
        // The readout follows the pointer and clears outside the image.
        QTest::mouseMove(w->mainView(), w->mainView()->toWidget(5.5, 6.5).toPoint());
        // The pointer aims at the middle of the pixel and the readout truncates, so 5.5 and 6.5
        // show as 5 and 6. Rounding could name the neighbouring pixel.
        QCOMPARE(field(*w, "Coords"), QString("5, 6"));
        QCOMPARE(field(*w, "Pixel"), QString::number(MV_GetImagePixel(program().source1.get(), 5, 6)));
        // Built by hand because the position lies outside the widget. The left button is given as
        // held, the state in which a widget still receives moves from beyond its edge.
        QMouseEvent outside(QEvent::MouseMove, QPointF(-40, -40), w->mainView()->mapToGlobal(QPointF(-40, -40)),
                            Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w->mainView(), &outside);
        QCOMPARE(field(*w, "Coords"), QString());
        QCOMPARE(field(*w, "Pixel"), QString());
    }

    void zoomCommands() {
        demoui::MVDisplay* view = w->mainView();
        w->findChild<QAction*>("ActualSize")->trigger();
        QCOMPARE(view->zoomPercent(), 100.0);
        w->findChild<QAction*>("Fit")->trigger();
        // A percent of 0 stands for the fitted view, which shows the whole 64 x 48 image.
        QCOMPARE(view->zoomPercent(), 0.0);
        QCOMPARE(view->unitsWide(), 64);
        QCOMPARE(view->unitsHigh(), 48);
    }

    void copyAndPasteGiveIdenticalPixels() {
        // Colour Source2 into Dest, then mono Source1 into Dest.
        struct Case {
            const char* what;
            const char* pane;
            demo::Pane from;
        } cases[] = {{"colour", "Source2", demo::Pane::Source2}, {"mono", "Source1", demo::Pane::Source1}};
        for (const Case& c : cases) {
            QTest::mouseClick(w->findChild<QWidget*>(c.pane), Qt::LeftButton);
            QCOMPARE(w->selectedPane(), c.from);
            // The window acts on the release of the key, so a release alone is enough to copy.
            QTest::keyRelease(w.get(), Qt::Key_C, Qt::ControlModifier);
            QVERIFY2(!QGuiApplication::clipboard()->image().isNull(), c.what);
            QTest::mouseClick(w->findChild<QWidget*>("Dest"), Qt::LeftButton);
            QTest::keyRelease(w.get(), Qt::Key_V, Qt::ControlModifier);
            MVImage* source = c.from == demo::Pane::Source1 ? program().source1.get() : program().source2.get();
            QVERIFY2(pixels(program().dest.get()) == pixels(source), c.what);
            // The second pass puts a mono image where the first left a colour one, so the depth of
            // Dest has to change with the paste.
            QCOMPARE(MV_ImageDepth(program().dest.get()), MV_ImageDepth(source));
        }
        // A paste that cannot be saved leaves the slot as it was.
        MVImage* before = program().dest.get();
        // A paste goes through this file. Its folder does not exist, so the save fails before the
        // slot may be replaced.
        program().settings["PasteFile"] = uitest::outputPath("no such folder/paste.bmp");
        QTest::keyRelease(w.get(), Qt::Key_V, Qt::ControlModifier);
        // Compares the handles, not the pixels: the slot must still hold the very same image.
        QCOMPARE(program().dest.get(), before);
    }

    void sequenceShowsItsProgress() {
        const std::string path = uitest::outputPath("window_sequence.xml");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the sequence is read.
        std::ofstream(path) << "<Sequence><Gaussian Function=\"\"/><NegateImage Function=\"\"/>"
                               "<Binarise Function=\"\"/></Sequence>";
        program().sequencePath = path;
        QProgressBar* bar = w->findChild<QProgressBar*>("Progress");
        // QProgressBar signals only real changes of value, so four signals for three steps are the
        // values 0, 1, 2 and 3.
        QSignalSpy values(bar, &QProgressBar::valueChanged);
        w->runCommand("ExecuteSequence");
        QCOMPARE(values.size(), 4);  // 0 before the first step, then one per step
        QCOMPARE(bar->value(), 3);
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(field(*w, "Message"), QString("OK"));
        QVERIFY(field(*w, "Time").endsWith(" msecs"));
    }

    void aWorkingImageShownByASequenceIsDroppedWithIt() {
        const std::string path = uitest::outputPath("display_sequence.xml");
        // The sequence works on copies of the slots and its last step displays one of them. The
        // view must let go of that image when the run ends, or its next paint would read a deleted
        // one.
        std::ofstream(path) << "<Sequence><NegateImage Function=\"\"/><DestToSource1 Function=\"\"/>"
                               "<DisplayOnly Function=\"\"/></Sequence>";
        program().sequencePath = path;
        w->runCommand("ExecuteSequence");
        QCOMPARE(field(*w, "Message"), QString("OK"));
        // The run's copies are gone, and the view with them.
        QVERIFY(w->mainView()->image() == nullptr);
        // Grabbing forces a paint, which has to work with no image set.
        QVERIFY(!w->mainView()->grab().isNull());
        // A pane click shows a slot again.
        QTest::mouseClick(w->findChild<QWidget*>("Source1"), Qt::LeftButton);
        QCOMPARE(w->mainView()->image(), program().source1.get());
    }

    void picturesAndClipboardImagesDoNotPileUp() {
        const std::size_t before = livePictures();
        // The Dest pane keeps the last picture only.
        for (int i = 0; i < 3; ++i) w->runCommand("MVImage To Picture");
        QCOMPARE(livePictures(), before + 1);
        QVERIFY(w->pane(demo::Pane::Dest)->picture() != nullptr);
        // Paints the pane from the picture it holds, so a picture already released would show up
        // here.
        const QImage shot = w->pane(demo::Pane::Dest)->grab().toImage();
        QVERIFY(!shot.isNull());
        // The clipboard gets a copy of the pixels; the picture goes.
        for (int i = 0; i < 3; ++i) QTest::keyRelease(w.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(livePictures(), before + 1);
        // Destroying the window must release the picture kept by the Dest pane. The reset in
        // cleanup then finds an empty pointer and does nothing.
        w.reset();
        QCOMPARE(livePictures(), before);
    }

    void choosersAndTheWindowPause() {
        // A chosen picture is loaded into Source1; the window takes no input
        // for a moment afterwards.
        const std::string picture = uitest::outputPath("chosen.bmp");
        mvtest::Image image = mvtest::randomImage(21, 13, 3, 9);
        QCOMPARE(MV_SaveImage(image.get(), picture.c_str()), MV_OK);
        // Queues the answer to the next file dialog, so it too must come before the command.
        // accept is protected in QFileDialog and is therefore invoked by name through the
        // meta-object.
        const auto choose = [](const std::string& file) {
            QTimer::singleShot(0, [file] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                dialog->selectFile(QString::fromStdString(file));
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        choose(picture);
        w->runCommand("LoadSource1");
        QCOMPARE(pixels(program().source1.get()), pixels(image.get()));
        QCOMPARE(w->selectedPane(), demo::Pane::Source1);
        // The pause disables the central widget, and a disabled widget ignores clicks. The next
        // step has to wait until it is enabled again.
        QVERIFY(!w->centralWidget()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w->centralWidget()->isEnabled(), 1000);
        // Settings from another file rebuild the tree.
        const std::string settings = uitest::outputPath("small_settings.xml");
        std::ofstream(settings) << "<Groups><Only Group=\"\"><NegateImage Function=\"\"/></Only></Groups>";
        choose(settings);
        w->runCommand("LoadSettings");
        QCOMPARE(w->tree()->topLevelItemCount(), 1);
        QCOMPARE(w->tree()->topLevelItem(0)->child(0)->text(0), QString("NegateImage"));
        // Test Step runs the selected step, once the window takes input again.
        QTRY_VERIFY_WITH_TIMEOUT(w->centralWidget()->isEnabled(), 1000);
        w->clickNode(node("NegateImage"));
        // Selecting the step by a click already ran it; this clears that run so the button is
        // tested alone.
        ran("NegateImage");
        QTest::mouseClick(w->findChild<QPushButton*>("TestStep"), Qt::LeftButton);
        QVERIFY(ran("NegateImage"));
    }

    void filtersForTheChoosers() {
        QCOMPARE(demoui::fileDialogFilter("Search Model (*.mvmdl)|*.mvmdl"), QString("Search Model (*.mvmdl)"));
        // Only the part before the bar is kept, and the semicolons go because Qt separates the
        // patterns in a filter with spaces.
        QCOMPARE(demoui::fileDialogFilter("Image Files (*.bmp; *.jpg)|*.bmp;*.jpg"),
                 QString("Image Files (*.bmp *.jpg)"));
    }
};

// Starts the built program as a separate process, so the option is tested from the command line to
// the written file.
class ScreenshotOptionTest : public QObject {
    Q_OBJECT
private slots:
    void writesAPictureOfTheWindow() {
        const QString out = QString::fromStdString(uitest::outputPath("screenshot.png"));
        // A picture left by an earlier run would otherwise satisfy the checks even if the program
        // wrote nothing.
        QFile::remove(out);
        QProcess demoProcess;
        demoProcess.start(MORVANE_DEMO, {"--screenshot", out});
        QVERIFY(demoProcess.waitForFinished(60000));
        QCOMPARE(demoProcess.exitCode(), 0);
        // Naming the format makes the load fail if the file holds something other than PNG data.
        QImage shot(out, "PNG");
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), QSize(1280, 800));
    }
};

// Static objects are constructed before main, so both classes are registered by name when the test
// program starts.
static uitest::Register<WindowTest> registeredWindow("WindowTest");
static uitest::Register<ScreenshotOptionTest> registeredScreenshot("ScreenshotOptionTest");
#include "main_window_test.moc"
