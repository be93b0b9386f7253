// main_window.cpp: widgets, menus and the port's methods of the main window.
#include "main_window.h"

#include "view_handlers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace demoui {
namespace {

// The clipboard sink of the display layer: the picture's pixels are copied
// into a QImage on the application's clipboard; the picture stays borrowed.
int32_t clipboardSink(void*, void*, MVPicture* picture) {
    MVRaster raster{};
    // A failed call or a raster without pixels ends here, before the clipboard is touched, so its
    // earlier content stays.
    if (MV_GetPictureRaster(picture, &raster) != MV_OK || raster.pixels == nullptr) return MV_ERR_OTHER;
    // This QImage only wraps the borrowed pixels. The stride is passed because a row may take more
    // bytes than its visible pixels.
    const QImage view(raster.pixels, raster.width, raster.height, raster.stride, QImage::Format_RGB32);
    // copy() gives the clipboard pixels of its own. Without it the clipboard would share memory
    // that belongs to the picture and may be gone when another program pastes.
    QGuiApplication::clipboard()->setImage(view.copy());
    return MV_OK;
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Splits at the first bar, drops the bracketed patterns from the description and appends the real
// ones. "Images (*.bmp;*.tif)|*.bmp;*.tif" becomes "Images (*.bmp *.tif)", since Qt separates
// patterns by spaces, not semicolons. A filter without a bar is passed on unchanged.
QString fileDialogFilter(const std::string& filter) {
    const std::size_t bar = filter.find('|');
    if (bar == std::string::npos) return text(filter);
    std::string description = filter.substr(0, bar);
    // rfind cuts only the last bracket, so "Raw (8 bit) (*.raw)" keeps "Raw (8 bit)". Without the
    // cut the patterns would appear twice.
    if (const std::size_t open = description.rfind(" ("); open != std::string::npos) description.resize(open);
    std::string patterns = filter.substr(bar + 1);
    for (char& c : patterns)
        if (c == ';') c = ' ';
    return text(description + " (" + patterns + ")");
}

// The order matters: the program receives this window as its user-interface port, so the widgets
// those methods write to must exist first, and the tree can be filled only once the program is
// there.
MainWindow::MainWindow(demo::Paths paths, demo::Settings settings, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MorvaneDemo");
    setWindowTitle("Morvane Demo");
    buildWidgets();
    buildMenus();
    MV_SetClipboardSink(&clipboardSink, this);
    // program_ stays null until the Program constructor has returned. Port calls made during
    // construction therefore meet the null checks in slotOf and paneSource.
    program_ = std::make_unique<demo::Program>(*this, std::move(paths), std::move(settings));
    rebuildTree();
    program_->clickPane(demo::Pane::Source1);
    setMessage("OK");
}

MainWindow::~MainWindow() {
    endProgram();
}

// Runs from closeEvent and again from the destructor; the second call finds program_ null and
// returns. The sink and the image sources are detached first, then the program goes while the
// widgets it may still call exist, and the threads are ended last.
void MainWindow::endProgram() {
    if (!program_) return;
    MV_SetClipboardSink(nullptr, nullptr);
    main_->setImageSource(nullptr);
    zoom_->setImageSource(nullptr);
    // reset() clears the pointer before it deletes the object, so handlers and image sources that
    // run during the deletion already see no program.
    program_.reset();
    MV_TerminateThreads();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    endProgram();
    event->accept();
}

// The handlers connected here can fire before the program exists and after endProgram, which is
// why they, or the methods they call, test program_ first. Widgets are created without a parent
// and get one when they are put into a layout, the splitter or the status bar.
void MainWindow::buildWidgets() {
    tree_ = new QTreeWidget;
    tree_->setObjectName("FunctionTree");
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(220);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        if (!syncing_ && !treeLocked_) clickNode(it->data(0, Qt::UserRole).toInt());
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
        // syncTree and rebuildTree expand items themselves, which emits this same signal. The flag
        // keeps such changes from being taken for a user's gesture and running ExpandNode.
        if (syncing_ || !program_) return;
        const int32_t id = it->data(0, Qt::UserRole).toInt();
        demo::TreeModel& model = program_->catalogue.tree();
        if (!model.valid(id)) return;
        // The model must learn of the expansion before syncTree runs, because syncTree copies the
        // model's state to the widget and would fold the item up again.
        model.node(id).expanded = true;
        // A second expansion from the same gesture finds the tree locked.
        if (!treeLocked_) program_->catalogue.ExpandNode(id);
        // ExpandNode may have changed the nodes, in which case this rebuilds the tree and deletes
        // its items; the item pointer must not be used after this call.
        syncTree();
    });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) {
        if (syncing_ || !program_) return;
        const int32_t id = it->data(0, Qt::UserRole).toInt();
        // The widget has already folded the item, so only the model is brought into line and no
        // syncTree is needed.
        if (program_->catalogue.tree().valid(id)) program_->catalogue.tree().node(id).expanded = false;
    });

    main_ = new MVDisplay;
    main_->setObjectName("mvdMain");
    main_->setMinimumSize(320, 240);
    auto* mainFrame = new DisplayFrame(main_);
    zoom_ = new MVDisplay;
    zoom_->setObjectName("mvdZoom");
    zoom_->setFixedSize(260, 195);
    // Key events go to the focused display, not to the window, so the arrow keys have to be caught
    // by eventFilter.
    main_->installEventFilter(this);

    connect(main_, &MVDisplay::MouseMove, this, [this](int, int, int x, int y) {
        if (!program_) return;
        const demo::PixelReadout r = demo::pixelReadout(program_->selectedImage(), x, y);
        coords_->setText(text(r.coords));
        pixel_->setText(text(r.pixel));
    });
    connect(main_, &MVDisplay::MouseUp, this, [this](int button, int, int x, int y) {
        if (!program_) return;
        // The right button only places the magnifier; it returns before the pick and region
        // handling below.
        if (button == ButtonRight) {
            showMagnifier(x, y);
            return;
        }
        // The colour field changes only when the call returns a text; otherwise it keeps the last
        // picked colour.
        if (const std::optional<std::string> picked = demo::mainViewMouseUp(*program_, x, y, pad_->MoveMode()))
            colour_->setText(text(*picked));
        syncTree();
    });
    connect(main_, &MVDisplay::Drag, this, [this](int x1, int y1, int x2, int y2, int) {
        if (!program_) return;
        demo::mainViewDrag(*program_, x1, y1, x2, y2);
        syncTree();
    });

    // The three panes in a row under the main view.
    const demo::Pane kinds[3] = {demo::Pane::Source1, demo::Pane::Source2, demo::Pane::Dest};
    // Names and kinds run in the same order, and pane() uses the enum value as an index into
    // panes_, so the three orders must stay in step.
    const char* const names[3] = {"Source1", "Source2", "Dest"};
    auto* paneRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new ImagePane(names[i], paneSource(kinds[i]));
        panes_[i]->setFixedSize(160, 120);
        // The kind is captured by value because the click comes long after the loop and its
        // variables are gone.
        connect(panes_[i], &ImagePane::clicked, this, [this, kind = kinds[i]] {
            if (program_) program_->clickPane(kind);
        });
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(names[i]));
        column->addWidget(panes_[i]);
        paneRow->addLayout(column);
    }
    paneRow->addStretch();
    auto* centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(mainFrame, 1);
    centre->addLayout(paneRow);
    auto* centrePanel = new QWidget;
    centrePanel->setLayout(centre);

    histogram_ = new HistogramPane;
    histogram_->setFixedSize(256 + 4, 100 + 4);
    pad_ = new RegionPad;
    // This starting mode also governs the arrow keys and mouse clicks on the main view, as both
    // ask the pad for its current mode.
    pad_->setMoveMode(demo::MoveWhole);
    connect(pad_, &RegionPad::Move, this, [this](int step, int mode, int direction) {
        if (!program_) return;
        demo::regionPadMove(*program_, step, mode, direction);
        syncTree();
    });
    auto* testButton = new QPushButton("Test Step");
    testButton->setObjectName("TestStep");
    connect(testButton, &QPushButton::clicked, this, &MainWindow::testStep);
    auto* entireButton = new QPushButton("Entire Image");
    entireButton->setObjectName("EntireImage");
    connect(entireButton, &QPushButton::clicked, this, &MainWindow::entireImage);

    auto* tools = new QVBoxLayout;
    tools->addWidget(new QLabel("Magnifier"));
    tools->addWidget(zoom_);
    tools->addWidget(new QLabel("Histogram"));
    tools->addWidget(histogram_);
    tools->addWidget(new QLabel("Region"));
    auto* controls = new QHBoxLayout;
    controls->addWidget(pad_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(testButton);
    buttons->addWidget(entireButton);
    buttons->addStretch();
    controls->addLayout(buttons);
    tools->addLayout(controls);
    tools->addStretch();
    auto* toolPanel = new QWidget;
    toolPanel->setLayout(tools);

    auto* splitter = new QSplitter;
    splitter->addWidget(tree_);
    splitter->addWidget(centrePanel);
    splitter->addWidget(toolPanel);
    // Index 1 is the centre panel. It alone has a stretch factor, so extra window width goes to
    // the picture rather than to the tree or the tools.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    const auto field = [this](const char* name, int width) {
        auto* label = new QLabel;
        label->setObjectName(name);
        label->setMinimumWidth(width);
        label->setToolTip(name);
        // Fields wider than 200 share the spare room: Message with 240 stretches, while Time with
        // 120 and the three fields of 90 do not.
        statusBar()->addWidget(label, width > 200 ? 1 : 0);
        return label;
    };
    message_ = field("Message", 240);
    time_ = field("Time", 120);
    coords_ = field("Coords", 90);
    pixel_ = field("Pixel", 90);
    colour_ = field("Colour", 90);
    progress_ = new QProgressBar;
    progress_->setObjectName("Progress");
    progress_->setMaximumWidth(160);
    // Hidden until the first sequenceProgress call shows it.
    progress_->setVisible(false);
    statusBar()->addPermanentWidget(progress_);
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    struct Command {
        const char* label;
        const char* command;
    };
    // The command string goes unchanged to Program::RunCommand and also serves as the action's
    // object name, so a label can be reworded freely but a command cannot. A pair of nulls stands
    // for a separator.
    const Command fileCommands[] = {
        {"Load Source &1...", "LoadSource1"},     {"Load Source &2...", "LoadSource2"},
        {"&Save Dest...", "SaveDest"},            {"Dest to Source 1", "DestToSource1"},
        {"Dest to Source 2", "DestToSource2"},    {nullptr, nullptr},
        {"Load Se&ttings...", "LoadSettings"},    {"Save Settin&gs...", "SaveSettings"},
        {"Load Se&quence...", "LoadSequence"},    {"E&xecute Sequence", "ExecuteSequence"},
        {nullptr, nullptr},                       {"Load &Font...", "LoadFont"},
        {"&Pick Colour", "PickColour"},           {"MVImage To Picture", "MVImage To Picture"},
    };
    for (const Command& c : fileCommands) {
        if (c.label == nullptr) {
            file->addSeparator();
            continue;
        }
        QAction* a = file->addAction(c.label);
        a->setObjectName(c.command);
        // The command is copied into the lambda as a std::string, so the action does not depend on
        // the local table.
        connect(a, &QAction::triggered, this, [this, name = std::string(c.command)] { runCommand(name); });
    }
    file->addSeparator();
    // Quitting closes the window like its close button does, so closeEvent ends the program on
    // both ways.
    file->addAction("&Quit", this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu("&Edit");
    // Ctrl+C and Ctrl+V act on key release (keyReleaseEvent); the entries
    // only name them.
    edit->addAction("&Copy\tCtrl+C", this, &MainWindow::copyToClipboard);
    edit->addAction("&Paste\tCtrl+V", this, &MainWindow::pasteFromClipboard);

    QMenu* view = menuBar()->addMenu("&View");
    QAction* actual = view->addAction("1:1", main_, &MVDisplay::zoomActualSize);
    actual->setObjectName("ActualSize");
    QAction* fit = view->addAction("Fit", main_, [this] { main_->SetZoom(0, 0, 0); });
    fit->setObjectName("Fit");
    QAction* aspect = view->addAction("Keep aspect ratio");
    aspect->setObjectName("KeepAspect");
    aspect->setCheckable(true);
    connect(aspect, &QAction::toggled, main_, &MVDisplay::setKeepAspect);
}

// ---- Tree ----

QTreeWidgetItem* MainWindow::item(int32_t node) const {
    // Out-of-range ids, such as -1 for no parent or no selection, give null, so callers can pass
    // the model's values without checking them first.
    return node >= 0 && node < static_cast<int32_t>(items_.size()) ? items_[static_cast<std::size_t>(node)] : nullptr;
}

// Builds every item anew from the model, recording each node's parent in treeShape_. Expansion and
// selection are left to the closing syncTree call, which now finds equal shapes and so does not
// come back here.
void MainWindow::rebuildTree() {
    // Raised before clear() so that signals the widget sends while it is emptied and refilled do
    // not reach the core.
    syncing_ = true;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    items_.clear();
    treeShape_.clear();
    const demo::TreeModel& model = program_->catalogue.tree();
    // items_ is indexed by node id and gets its full size first, so item() can look up a parent
    // while the later entries are still null.
    items_.assign(static_cast<std::size_t>(model.size()), nullptr);
    for (int32_t id = 0; id < model.size(); ++id) {
        const demo::TreeNode& n = model.node(id);
        treeShape_.push_back(n.parent);
        // Parents come before their children in the model.
        auto* it = n.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(item(n.parent));
        it->setText(0, text(n.text));
        it->setData(0, Qt::UserRole, id);
        it->setData(0, Qt::UserRole + 1, text(n.key));
        it->setData(0, Qt::UserRole + 2, text(n.tag));
        items_[static_cast<std::size_t>(id)] = it;
    }
    tree_->setUpdatesEnabled(true);
    syncing_ = false;
    syncTree();
}

// Call this after anything that may change the model. It compares the parent lists, rebuilds on a
// difference, and otherwise touches only the items that differ, which keeps the scroll position
// and avoids needless repaints.
void MainWindow::syncTree() {
    if (!program_) return;
    const demo::TreeModel& model = program_->catalogue.tree();
    // Two trees have the same shape when their parent lists match. Parents -1, 0, 0 against -1, 0,
    // 1 have equal size but differ at id 2, so the tree is rebuilt; a changed text alone does not
    // cause that.
    bool sameShape = static_cast<int32_t>(treeShape_.size()) == model.size();
    for (int32_t id = 0; sameShape && id < model.size(); ++id)
        sameShape = treeShape_[static_cast<std::size_t>(id)] == model.node(id).parent;
    if (!sameShape) {
        rebuildTree();
        // rebuildTree has already called syncTree for the new items, so nothing is left to do.
        return;
    }
    syncing_ = true;
    for (int32_t id = 0; id < model.size(); ++id) {
        QTreeWidgetItem* it = items_[static_cast<std::size_t>(id)];
        const QString t = text(model.node(id).text);
        if (it->text(0) != t) it->setText(0, t);
        if (it->isExpanded() != model.node(id).expanded) it->setExpanded(model.node(id).expanded);
    }
    // Without a valid selected node item() gives null and the widget keeps its current item.
    if (QTreeWidgetItem* it = item(model.selected())) tree_->setCurrentItem(it);
    syncing_ = false;
}

// Shared by real clicks and by callers that act for the user. The selection is passed to the model
// before SelectNode runs, and invalid ids, such as the -1 of stepNode, are ignored.
void MainWindow::clickNode(int32_t node) {
    if (!program_ || !program_->catalogue.tree().valid(node)) return;
    program_->catalogue.tree().select(node);
    program_->catalogue.SelectNode(node);
    syncTree();
}

// Needs a living program, as program_ is not tested here. The tag test skips other nodes that
// carry the same text, and the first match wins.
int32_t MainWindow::stepNode(const std::string& name) const {
    const demo::TreeModel& model = program_->catalogue.tree();
    for (int32_t id = 0; id < model.size(); ++id)
        if (model.node(id).tag == "Function" && model.node(id).text == name) return id;
    return -1;
}

void MainWindow::runCommand(const std::string& command) {
    if (!program_) return;
    const bool sequence = command == "ExecuteSequence";
    // Only a sequence shows the wait cursor. The call must be paired with the one after
    // RunCommand, since setBusy counts.
    if (sequence) setBusy(true);
    program_->RunCommand(command);
    if (sequence) setBusy(false);
    syncTree();
}

void MainWindow::testStep() {
    if (!program_) return;
    program_->TestStep(program_->catalogue.selectedStep());
    syncTree();
}

void MainWindow::entireImage() {
    if (!program_) return;
    program_->catalogue.SetEntireImage();
    syncTree();
}

// ---- Keys and clipboard ----

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    // The modifiers are read when the letter is released, so Ctrl must still be down then. Further
    // modifiers such as Shift do not prevent the command.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_C) {
            copyToClipboard();
            return;
        }
        if (event->key() == Qt::Key_V) {
            pasteFromClipboard();
            return;
        }
    }
    QMainWindow::keyReleaseEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Arrows on the focused main view nudge the region as the pad does;
    // Shift moves by 10. No step runs.
    if (watched == main_ && event->type() == QEvent::KeyPress && program_) {
        auto* key = static_cast<QKeyEvent*>(event);
        // -1 means no arrow key. Such keys fall through to the base class, while a handled arrow
        // returns true and so never reaches the display itself.
        int direction = -1;
        switch (key->key()) {
        case Qt::Key_Up: direction = demo::DirUp; break;
        case Qt::Key_Left: direction = demo::DirLeft; break;
        case Qt::Key_Right: direction = demo::DirRight; break;
        case Qt::Key_Down: direction = demo::DirDown; break;
        default: break;
        }
        if (direction >= 0) {
            const int step = key->modifiers() & Qt::ShiftModifier ? 10 : 1;
            demo::regionPadMove(*program_, step, pad_->MoveMode(), direction);
            syncTree();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::copyToClipboard() {
    if (!program_) return;
    // Failures are ignored: the clipboard keeps what it held.
    MV_ImageToClipboard(program_->selectedImage(), this);
}

void MainWindow::pasteFromClipboard() {
    if (!program_) return;
    // The image is null when the clipboard holds something else, such as text.
    QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) return;
    // A picture with only grey pixels comes back as a mono image.
    image = image.convertToFormat(image.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // The paste travels through this file: the clipboard image is saved as BMP and
    // pasteIntoSelected gets the path. An empty setting means no paste.
    const std::string path = program_->settings["PasteFile"];
    // A failed save or load leaves the slot and its region as they were.
    if (path.empty() || !image.save(text(path), "BMP")) return;
    demo::pasteIntoSelected(*program_, path);
    syncTree();
}

// ---- The port ----

std::optional<std::string> MainWindow::inputBox(const std::string& prompt) {
    // ok separates Cancel from an empty answer: Cancel gives nullopt, OK on an empty line gives an
    // empty string.
    bool ok = false;
    const QString reply = QInputDialog::getText(this, windowTitle(), text(prompt), QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return reply.toStdString();
}

void MainWindow::messageBox(const std::string& message) {
    QMessageBox::information(this, windowTitle(), text(message));
}

std::optional<std::string> MainWindow::openFile(const std::string& folder, const std::string& filter) {
    const QString name = QFileDialog::getOpenFileName(this, QString(), text(folder), fileDialogFilter(filter));
    // Qt returns an empty name when the dialog is cancelled; the port reports that as nullopt,
    // here and in the two choosers below.
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::optional<std::string> MainWindow::saveFile(const std::string& folder, const std::string& filter) {
    const QString name = QFileDialog::getSaveFileName(this, QString(), text(folder), fileDialogFilter(filter));
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::optional<std::string> MainWindow::chooseFolder(const std::string& folder) {
    const QString name = QFileDialog::getExistingDirectory(this, QString(), text(folder));
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

void MainWindow::disableWindow(int32_t milliseconds) {
    // The click that closed a chooser must not reach the window.
    centralWidget()->setEnabled(false);
    // With this window as context, Qt drops the timer call if the window is destroyed before the
    // time is up.
    QTimer::singleShot(milliseconds, this, [this] { centralWidget()->setEnabled(true); });
}

void MainWindow::disableTree(int32_t milliseconds) {
    // Unlike disableWindow this leaves the widget enabled: an item still opens and closes, but
    // clicks are dropped and ExpandNode is not run.
    treeLocked_ = true;
    QTimer::singleShot(milliseconds, this, [this] { treeLocked_ = false; });
}

void MainWindow::setMessage(const std::string& message) {
    message_->setText(text(message));
}

void MainWindow::setTime(const std::string& time) {
    time_->setText(text(time));
}

// Calls nest by counting: true, true, false, false takes busy_ through 1, 2, 1, 0, so the cursor
// is set once and restored once. A false without a matching true is ignored, which keeps the count
// from going negative.
void MainWindow::setBusy(bool busy) {
    if (busy) {
        if (busy_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_ > 0 && --busy_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

// Returns a function that looks the slot up at each call instead of a fixed pointer. A display
// using it follows the slot when its image is replaced, and gets null once the program has ended.
MVDisplay::ImageSource MainWindow::paneSource(demo::Pane pane) const {
    return [this, pane]() -> MVImage* {
        if (!program_) return nullptr;
        switch (pane) {
        case demo::Pane::Source1: return program_->source1.get();
        case demo::Pane::Source2: return program_->source2.get();
        case demo::Pane::Dest: return program_->dest.get();
        }
        return nullptr;
    };
}

MVDisplay::ImageSource MainWindow::slotOf(MVImage* image) const {
    // The null test matters: a null image would otherwise equal the first empty slot and be taken
    // for its content.
    if (program_ && image != nullptr) {
        if (image == program_->source1.get()) return paneSource(demo::Pane::Source1);
        if (image == program_->source2.get()) return paneSource(demo::Pane::Source2);
        if (image == program_->dest.get()) return paneSource(demo::Pane::Dest);
    }
    return nullptr;
}

void MainWindow::showImage(MVImage* image) {
    // An image held by a slot is shown through that slot, so later replacements appear too. slotOf
    // returns an empty function for other images, which makes this condition false.
    if (MVDisplay::ImageSource slot = slotOf(image)) main_->setImageSource(std::move(slot));
    else if (image != nullptr) main_->setImage(image);  // dropped when the core announces its deletion
    else main_->setImageSource(nullptr);
}

void MainWindow::draw(const demo::DrawRequest& r) {
    using K = demo::DrawRequest;
    // The kind decides which fields of the request count: Cross and Text use only the first point,
    // RepaintPane only the pane. Histogram lines go to the histogram widget, the other shapes to
    // the main view.
    switch (r.kind) {
    case K::Cross: main_->DrawCross(r.x1, r.y1, r.colour); break;
    case K::Line: main_->DrawLine(r.x1, r.y1, r.x2, r.y2, r.colour); break;
    case K::Rectangle: main_->DrawRect(r.x1, r.y1, r.x2, r.y2, r.colour); break;
    case K::Text: main_->DrawString(r.text, r.x1, r.y1, r.colour); break;
    case K::ClearOverlays: main_->ClearGraphics(); break;
    case K::DrawOverlays: main_->DrawGraphics(); break;
    case K::Refresh: main_->RefreshImage(); break;
    case K::RepaintPane: pane(r.pane)->update(); break;
    case K::ClearHistogram: histogram_->clear(); break;
    case K::HistogramLine: histogram_->addLine(r.x1, r.y1, r.x2, r.y2, r.colour); break;
    }
}

ImagePane* MainWindow::pane(demo::Pane p) const {
    return panes_[static_cast<int>(p)];
}

void MainWindow::showPicture(demo::Pane p, MVPicture* picture) {
    pane(p)->showPicture(picture);
}

void MainWindow::selectPane(demo::Pane p) {
    // Kept here because selectedPane() reports it to the core and showMagnifier takes its source
    // from it.
    selected_ = p;
    for (int i = 0; i < 3; ++i) panes_[i]->setSelected(i == static_cast<int>(p));
}

// Both views must hear of this, since each may still refer to the image about to go.
void MainWindow::releasing(MVImage* image) {
    main_->releasing(image);
    zoom_->releasing(image);
}

void MainWindow::sequenceProgress(int32_t done, int32_t total) {
    progress_->setVisible(true);
    // A range of 0 to 0 would make Qt show an endless busy bar, so a total of 0 becomes a range of
    // 0 to 1.
    progress_->setRange(0, std::max(total, 1));
    // Qt ignores values outside the range, so done is capped: 7 of 5 shows as 5.
    progress_->setValue(std::min(done, std::max(total, 1)));
    // The run goes on on this thread: paint, but take no input, so that
    // nothing re-enters it; a held pad button stops repeating.
    pad_->stopRepeat();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::showMagnifier(int32_t x, int32_t y) {
    // The source is the selected pane's slot, which need not be the image in the main view, and it
    // goes on following that slot afterwards.
    zoom_->setImageSource(paneSource(selected_));
    zoom_->SetZoom(100, x, y);
    zoom_->RefreshImage();
}

void MainWindow::revealNode(int32_t node) {
    if (!program_ || !program_->catalogue.tree().valid(node)) return;
    demo::TreeModel& model = program_->catalogue.tree();
    // Climbs from parent to parent until -1, marking only the model. syncTree then opens the items
    // with its flag raised, so ExpandNode is not run for them.
    for (int32_t up = model.node(node).parent; up >= 0; up = model.node(up).parent) model.node(up).expanded = true;
    syncTree();
    // The item is looked up only now because syncTree may have replaced all items.
    if (QTreeWidgetItem* it = item(node)) tree_->scrollToItem(it);
}

QImage MainWindow::screenshot() {
    // grab() renders the window with its child widgets itself, so other windows lying over it do
    // not appear in the picture.
    return grab().toImage();
}

}  // namespace demoui
