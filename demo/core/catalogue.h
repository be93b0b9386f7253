// catalogue.h: the function catalogue (the XML document that holds every step
// with its parameter values and region), the tree built from it, and the
// handlers of clicks, expansions and the "Entire Image" button.
#pragma once

#include "region.h"
#include "tree_model.h"
#include "ui_port.h"

#include <pugixml.hpp>

#include <functional>
#include <string>

namespace demo {

class Catalogue {
public:
    explicit Catalogue(UserInterface& ui) : ui_(ui) {}

    pugi::xml_document& document() { return doc_; }
    TreeModel& tree() { return tree_; }
    const TreeModel& tree() const { return tree_; }

    // Builds the tree from the document; the selection is cleared, since no
    // node may outlive a rebuild.
    void BuildTree();
    // The click on a tree node.
    void SelectNode(int32_t node);
    // The expansion of a tree node: the other nodes beside it collapse.
    void ExpandNode(int32_t node);
    // The "Entire Image" button.
    void SetEntireImage();
    // Writes the step region into the step's ROI element and the tree.
    void StoreRegion();

    // The selected step's function node (-1 none) and its region value node.
    int32_t selectedStep() const { return selectedStep_; }
    int32_t regionNode() const { return regionNode_; }
    void clearSelectedStep() { selectedStep_ = -1; }
    clsROI& stepRegion() { return stepRegion_; }

    // What the program supplies: the image of the selected pane (or none),
    // the command runner and the single-step runner.
    std::function<MVImage*()> selectedImage = [] { return static_cast<MVImage*>(nullptr); };
    std::function<void(const std::string& command)> runCommand = [](const std::string&) {};
    std::function<void(int32_t functionNode)> testStep = [](int32_t) {};

private:
    void visit(const pugi::xml_node& element, int32_t current);
    void editParameter(pugi::xml_node parameter, int32_t parameterNode);
    void showRegion(MVImage* image);
    std::string regionText() const;

    UserInterface& ui_;
    pugi::xml_document doc_;
    TreeModel tree_;
    std::vector<std::string> regionNames_;  // names that some element gives a whole region
    int32_t selectedStep_ = -1;
    int32_t regionNode_ = -1;
    clsROI stepRegion_;
    bool expanding_ = false;
};

// Region of an element's four attributes joined by ", ".
std::string joinRegion(int64_t left, int64_t top, int64_t right, int64_t bottom);

}  // namespace demo
