// recording_ui.h: a user interface double that records what the core asks of
// it and answers input boxes and choosers from queues.
#pragma once

#include "ui_port.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace demotest {

// Stands in for the user interface so that the core runs without windows. Calls that only inform
// append to a list or overwrite the last status and time, while calls that need an answer also
// take the next entry from a queue the test has filled. Pane selection is the one piece of state
// that works both ways: what selectPane stores, by test or by program, selectedPane returns.
class RecordingUi : public demo::UserInterface {
public:
    std::optional<std::string> inputBox(const std::string& prompt) override {
        prompts.push_back(prompt);
        return next(replies);
    }
    void messageBox(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> openFile(const std::string& folder, const std::string& filter) override {
        choosers.push_back("open " + folder + " " + filter);
        return next(files);
    }
    std::optional<std::string> saveFile(const std::string& folder, const std::string& filter) override {
        choosers.push_back("save " + folder + " " + filter);
        return next(files);
    }
    std::optional<std::string> chooseFolder(const std::string& folder) override {
        choosers.push_back("folder " + folder);
        return next(files);
    }
    void disableWindow(int32_t ms) override { disabled.push_back("window " + std::to_string(ms)); }
    void disableTree(int32_t ms) override { disabled.push_back("tree " + std::to_string(ms)); }
    void setMessage(const std::string& text) override { status = text; }
    void setTime(const std::string& text) override { time = text; }
    void setBusy(bool busy) override { busyChanges.push_back(busy); }
    void showImage(MVImage* image) override { shown.push_back(image); }
    void draw(const demo::DrawRequest& request) override { drawn.push_back(request); }
    void showPicture(demo::Pane pane, MVPicture* picture) override { pictures.push_back({pane, picture}); }
    void selectPane(demo::Pane pane) override { pane_ = pane; }
    demo::Pane selectedPane() const override { return pane_; }
    void releasing(MVImage* image) override { released.push_back(image); }
    void sequenceProgress(int32_t done, int32_t total) override { progress.push_back({done, total}); }

    // All three choosers draw on files, so entries must stand in the order in which the program
    // asks, whichever chooser that is.
    std::deque<std::optional<std::string>> replies, files;
    std::vector<std::string> prompts, messages, choosers, disabled;
    std::string status, time;
    std::vector<bool> busyChanges;
    // Bare addresses that are not owned here; a released image may no longer exist, so compare
    // them and do not read through them.
    std::vector<MVImage*> shown, released;
    std::vector<demo::DrawRequest> drawn;
    std::vector<std::pair<demo::Pane, MVPicture*>> pictures;
    std::vector<std::pair<int32_t, int32_t>> progress;

private:
    // An empty queue answers like a queued nullopt, as a cancelled dialog, so a test that queues
    // nothing does not block or fail here.
    static std::optional<std::string> next(std::deque<std::optional<std::string>>& queue) {
        if (queue.empty()) return std::nullopt;
        std::optional<std::string> v = queue.front();
        queue.pop_front();
        return v;
    }
    demo::Pane pane_ = demo::Pane::Source1;
};

}  // namespace demotest
