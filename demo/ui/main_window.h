// main_window.h: the demo's main window. It implements the core's user-
// interface port with widgets and turns widget events into core calls; it
// holds no step logic of its own.
#pragma once

#include "mv_display.h"
#include "panes.h"
#include "program.h"
#include "region_pad.h"
#include "ui_port.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace demoui {

// "Search Model (*.mvmdl)|*.mvmdl" as a Qt file-dialog filter.
QString fileDialogFilter(const std::string& filter);

class MainWindow : public QMainWindow, public demo::UserInterface {
    Q_OBJECT
public:
    MainWindow(demo::Paths paths, demo::Settings settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- The core's user-interface port ----
    std::optional<std::string> inputBox(const std::string& prompt) override;
    void messageBox(const std::string& text) override;
    std::optional<std::string> openFile(const std::string& folder, const std::string& filter) override;
    std::optional<std::string> saveFile(const std::string& folder, const std::string& filter) override;
    std::optional<std::string> chooseFolder(const std::string& folder) override;
    void disableWindow(int32_t milliseconds) override;
    void disableTree(int32_t milliseconds) override;
    void setMessage(const std::string& text) override;
    void setTime(const std::string& text) override;
    void setBusy(bool busy) override;
    void showImage(MVImage* image) override;
    void draw(const demo::DrawRequest& request) override;
    void showPicture(demo::Pane pane, MVPicture* picture) override;
    void selectPane(demo::Pane pane) override;
    demo::Pane selectedPane() const override { return selected_; }
    void releasing(MVImage* image) override;
    void sequenceProgress(int32_t done, int32_t total) override;

    // ---- What the widgets do ----
    // A click on a tree node, a command of the Control group, the buttons.
    void clickNode(int32_t node);
    void runCommand(const std::string& command);
    void testStep();
    void entireImage();
    // The tree node of a step by name (-1 none).
    int32_t stepNode(const std::string& name) const;
    // Ctrl+C and Ctrl+V.
    void copyToClipboard();
    void pasteFromClipboard();
    // The magnifier at 100 % centred on an image point of the selected pane.
    void showMagnifier(int32_t x, int32_t y);
    // Expands the nodes above a node and scrolls it into view.
    void revealNode(int32_t node);
    // The whole window as a picture.
    QImage screenshot();

    demo::Program* program() const { return program_.get(); }
    MVDisplay* mainView() const { return main_; }
    MVDisplay* zoomView() const { return zoom_; }
    RegionPad* pad() const { return pad_; }
    ImagePane* pane(demo::Pane pane) const;
    HistogramPane* histogram() const { return histogram_; }
    QTreeWidget* tree() const { return tree_; }
    // The widget item of a tree node.
    QTreeWidgetItem* item(int32_t node) const;

protected:
    void closeEvent(QCloseEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    // The tree widget follows the core's tree model (each item holds the
    // node's id, key and tag in the roles UserRole, +1 and +2): rebuilt when its shape
    // changed, else texts, expansion and selection updated.
    void syncTree();
    void rebuildTree();
    MVDisplay::ImageSource slotOf(MVImage* image) const;
    MVDisplay::ImageSource paneSource(demo::Pane pane) const;
    void endProgram();

    std::unique_ptr<demo::Program> program_;
    demo::Pane selected_ = demo::Pane::Source1;
    QTreeWidget* tree_ = nullptr;
    std::vector<QTreeWidgetItem*> items_;
    std::vector<int32_t> treeShape_;  // the parents of the model's nodes when last built
    bool syncing_ = false;
    bool treeLocked_ = false;
    MVDisplay* main_ = nullptr;
    MVDisplay* zoom_ = nullptr;
    ImagePane* panes_[3] = {};
    HistogramPane* histogram_ = nullptr;
    RegionPad* pad_ = nullptr;
    QLabel *message_ = nullptr, *time_ = nullptr, *coords_ = nullptr, *pixel_ = nullptr, *colour_ = nullptr;
    QProgressBar* progress_ = nullptr;
    int busy_ = 0;
};

}  // namespace demoui
