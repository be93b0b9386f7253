// catalogue.cpp: tree building, selection, parameter editing and the region
// handlers of the function catalogue. Names are compared over the document,
// never spliced into a path, so any text a node holds is harmless.
#include "catalogue.h"

#include "documents.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace demo {
namespace {

// Turns the grouped steps of an XML document into a tree and keeps the tree, the document and the
// current region in step as the user clicks. BuildTree has to run first; a click then leads from
// the node up to its function node, whose text finds the step in the document again. From there
// the region is loaded and shown, a parameter may be edited, and the step is tested. Tree nodes
// hold no link to their elements, so changed values are written to both sides.
const char* const kEdges[4] = {"Left", "Top", "Right", "Bottom"};

bool hasWholeRegion(const pugi::xml_node& n) {
    // An attribute counts as present even when its text is empty; visit repairs edges that are not
    // numbers.
    return n.attribute("Left") && n.attribute("Top") && n.attribute("Right") && n.attribute("Bottom");
}

// The attribute as a 64-bit integer; anything that is not a number reads 0.
int64_t edgeValue(const pugi::xml_node& n, const char* name) {
    const pugi::xml_attribute a = n.attribute(name);
    if (!isNumeric(a)) return 0;
    return roundHalfEven(leadingNumber(a.value()));
}

// Sets (or adds) an attribute to a value text.
void setAttribute(pugi::xml_node n, const char* name, const std::string& value) {
    // The node parameter is a pugixml handle, so a change through this copy still reaches the
    // document.
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(value.c_str());
}

}  // namespace

// For 0, 0, 639 and 479 the text is "0, 0, 639, 479", the form shown in a region's value node.
std::string joinRegion(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return formatInteger(left) + ", " + formatInteger(top) + ", " + formatInteger(right) + ", " +
           formatInteger(bottom);
}

void Catalogue::BuildTree() {
    tree_.clear();
    // Both members are node ids of the tree just cleared and would point at unrelated nodes in the
    // new one.
    selectedStep_ = -1;
    regionNode_ = -1;
    // One pass over the document finds the names that carry a whole region.
    regionNames_.clear();
    findFirst(doc_, [&](const pugi::xml_node& n) {
        if (hasWholeRegion(n)) regionNames_.emplace_back(n.name());
        // Returning false keeps the search going, so it visits the whole document and serves only
        // to collect names.
        return false;
    });
    // visit looks names up by binary search, which needs them sorted.
    std::sort(regionNames_.begin(), regionNames_.end());
    regionNames_.erase(std::unique(regionNames_.begin(), regionNames_.end()), regionNames_.end());

    const pugi::xml_node groups = doc_.child("Groups");
    for (pugi::xml_node group = groups.first_child(); group; group = group.next_sibling()) {
        // Comments and other non-element nodes are skipped, as are elements without the Group
        // attribute.
        if (group.type() != pugi::node_element || !group.attribute("Group")) continue;
        const int32_t root = tree_.addRoot(group.name(), group.name());
        visit(group, root);
    }
}

// Depth is bounded by the document limit (64), so the recursion is too.
void Catalogue::visit(const pugi::xml_node& element, int32_t current) {
    pugi::xml_node e = element;
    // An element with the Group attribute adds no node of its own, so its children hang directly
    // under current. This also keeps the group from appearing twice, since BuildTree has already
    // added its root.
    if (!e.attribute("Group")) current = tree_.addChild(current, e.name());
    if (e.attribute("Function")) tree_.node(current).tag = "Function";
    // The value node is added before any child element, so it is the first child; editParameter
    // relies on that to refresh the text.
    if (const pugi::xml_attribute v = e.attribute("Value")) tree_.addChild(current, v.value());
    // The match is by name: one element with all four edges makes every element of that name a
    // region. Others of that name get their missing or non-numeric edges written as 0 into the
    // document.
    if (std::binary_search(regionNames_.begin(), regionNames_.end(), std::string(e.name()))) {
        for (const char* edge : kEdges) {
            pugi::xml_attribute a = e.attribute(edge);
            if (!isNumeric(a)) setAttribute(e, edge, "0");
        }
        tree_.addChild(current, joinRegion(edgeValue(e, "Left"), edgeValue(e, "Top"),
                                           edgeValue(e, "Right"), edgeValue(e, "Bottom")));
    }
    for (pugi::xml_node child = e.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) visit(child, current);
}

std::string Catalogue::regionText() const {
    return joinRegion(stepRegion_.Left(), stepRegion_.Top(), stepRegion_.Right(), stepRegion_.Bottom());
}

void Catalogue::showRegion(MVImage* image) {
    ui_.showImage(image);
    // Old overlays are cleared first, so that only the current rectangle remains when the overlays
    // are drawn.
    ui_.draw(DrawRequest::of(DrawRequest::ClearOverlays));
    ui_.draw(DrawRequest::shape(DrawRequest::Rectangle, stepRegion_.Left(), stepRegion_.Top(),
                                stepRegion_.Right(), stepRegion_.Bottom(), kGreen));
    ui_.draw(DrawRequest::of(DrawRequest::DrawOverlays));
}

void Catalogue::SelectNode(int32_t clicked) {
    if (!tree_.valid(clicked)) return;
    MVImage* image = selectedImage();
    if (tree_.isRoot(clicked)) return;
    const int32_t parent = tree_.node(clicked).parent;
    // Direct children of the Control root are commands, not steps, so they run at once and leave
    // the selected step unchanged.
    if (tree_.isRoot(parent) && tree_.node(parent).text == "Control") {
        runCommand(tree_.node(clicked).text);
        return;
    }
    int32_t function = clicked;
    // Climbs from a parameter or value node to the function node that holds it. A node with no
    // function above it, such as a plain heading, ends the click here.
    while (tree_.node(function).tag != "Function") {
        if (tree_.isRoot(tree_.node(function).parent)) return;
        function = tree_.node(function).parent;
    }
    selectedStep_ = function;
    pugi::xml_node step = findStep(doc_, tree_.node(function).text);
    if (!step) return;

    if (pugi::xml_node roi = step.child("ROI")) {
        const int32_t roiNode = tree_.childNamed(function, "ROI");
        regionNode_ = roiNode;
        // The region's value node is preferred; without one, regionNode_ stays on the ROI node
        // itself, or negative when the tree has none.
        if (roiNode >= 0 && !tree_.node(roiNode).children.empty()) regionNode_ = tree_.node(roiNode).children.front();
        // Limits are the last valid indices, so a 640 by 480 image gives 639 and 479. They must be
        // set before the loop below, which may write them into the document; without an image the
        // earlier limits stay in force.
        if (image != nullptr) stepRegion_.setLimits(MV_ImageWidth(image) - 1, MV_ImageHeight(image) - 1);
        // A right or bottom edge that is not a number, or is negative, stands
        // for the image's last column or line.
        for (const char* edge : {"Right", "Bottom"}) {
            const pugi::xml_attribute a = roi.attribute(edge);
            if (!isNumeric(a) || leadingNumber(a.value()) < 0)
                setAttribute(roi, edge, formatInteger(edge[0] == 'R' ? stepRegion_.MaxRight() : stepRegion_.MaxBottom()));
        }
        stepRegion_.SetPosition(edgeValue(roi, "Left"), edgeValue(roi, "Top"), edgeValue(roi, "Right"),
                                edgeValue(roi, "Bottom"));
        // When regionNode_ is the ROI node itself its text must stay, because childNamed finds the
        // node by that text.
        if (regionNode_ >= 0 && regionNode_ != roiNode) tree_.node(regionNode_).text = regionText();
        if (image != nullptr) showRegion(image);
    }

    if (clicked != function) {
        int32_t node = clicked;
        // XML element names cannot begin with a digit or a minus sign, so such a text marks a
        // value node. Values such as True are not caught here, but the loop below climbs past them
        // when the step has no child of that name.
        const auto isValueNode = [&](int32_t id) {
            const std::string& t = tree_.node(id).text;
            return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-');
        };
        while (node != function && isValueNode(node)) node = tree_.node(node).parent;
        pugi::xml_node parameter;
        // Climbs until the text names a direct child of the step that carries both Value and
        // ValueType. A click on a value node 12 below a parameter therefore edits that parameter.
        while (node != function) {
            parameter = step.child(tree_.node(node).text.c_str());
            if (parameter && parameter.attribute("Value") && parameter.attribute("ValueType")) break;
            parameter = {};
            node = tree_.node(node).parent;
        }
        if (node == function) return;  // the ROI node, its value node, or no parameter
        editParameter(parameter, node);
    }
    // Reached by a click on the function node or after editParameter. As that returns no result, a
    // cancelled or rejected edit also leads to a test with the old value.
    testStep(function);
}

void Catalogue::editParameter(pugi::xml_node parameter, int32_t parameterNode) {
    const std::string type = parameter.attribute("ValueType").value();
    pugi::xml_attribute value = parameter.attribute("Value");
    const std::string kRange32 = "Value must be between -2147483648 and 2147483647";
    if (type == "Int" || type == "Double") {
        const pugi::xml_attribute minA = parameter.attribute("Min"), maxA = parameter.attribute("Max");
        const std::optional<double> lo = parseReal(minA.value()), hi = parseReal(maxA.value());
        // Without two readable bounds the number cannot be checked, so the user is not asked at
        // all.
        if (!minA || !maxA || !lo || !hi) return;
        const std::optional<std::string> reply = ui_.inputBox("Enter new value");
        if (!reply || reply->empty()) return;
        const double x = leadingNumber(*reply);
        // Written as a negated range test so that a value that is not a number is rejected too.
        // With Min 0 and Max 255, a reply of 300 brings up the message and leaves the document
        // unchanged.
        if (!(*lo <= x && x <= *hi)) {
            ui_.messageBox(std::string("Value must be between ") + minA.value() + " and " + maxA.value());
            return;
        }
        if (type == "Int") {
            const int64_t r = roundHalfEven(x);
            // Min and Max may themselves lie outside 32 bits, so the rounded value needs this
            // second check.
            if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) {
                ui_.messageBox(kRange32);
                return;
            }
            value.set_value(formatInteger(r).c_str());
        } else {
            value.set_value(formatReal(x).c_str());
        }
    } else if (type == "Bool") {
        // Any text other than exactly True, including an empty one, becomes True.
        value.set_value(std::string(value.value()) == "True" ? "False" : "True");
    } else if (type == "List") {
        const std::optional<std::string> reply = ui_.inputBox("Enter new value");
        const int64_t r = roundHalfEven(reply ? leadingNumber(*reply) : 0.0);
        if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) {
            ui_.messageBox(kRange32);
            return;
        }
        value.set_value(formatInteger(r).c_str());
    } else {
        return;
    }
    // The parameter's value node shows the new text.
    TreeNode& n = tree_.node(parameterNode);
    if (!n.children.empty()) tree_.node(n.children.front()).text = value.value();
}

void Catalogue::ExpandNode(int32_t id) {
    // The flag makes a call that arrives while another is still running return at once, for
    // example one set off by the changes made below.
    if (expanding_ || !tree_.valid(id)) return;
    expanding_ = true;
    ui_.disableTree(100);
    if (tree_.isRoot(id) || tree_.node(id).tag == "Function") {
        const int32_t parent = tree_.node(id).parent;
        const std::vector<int32_t>& siblings = parent < 0 ? tree_.roots() : tree_.node(parent).children;
        // Only one node of a level stays open: opening a function closes its siblings, and opening
        // a root closes the other roots.
        for (int32_t s : siblings)
            if (s != id) tree_.node(s).expanded = false;
        if (parent >= 0) tree_.node(parent).expanded = true;
        tree_.node(id).expanded = true;
        tree_.select(id);
        SelectNode(id);
    }
    expanding_ = false;
}

void Catalogue::SetEntireImage() {
    MVImage* image = selectedImage();
    // Needs an image and an earlier click on a step with a region; otherwise neither the region
    // nor the document changes.
    if (image == nullptr || regionNode_ < 0 || selectedStep_ < 0) return;
    const pugi::xml_node step = findStep(doc_, tree_.node(selectedStep_).text);
    stepRegion_.setLimits(MV_ImageWidth(image) - 1, MV_ImageHeight(image) - 1);
    stepRegion_.SetPosition(0, 0, 0, 0);
    showRegion(image);
    // A step without a ROI element keeps its document entry as it is, though the region is still
    // shown and the step tested.
    if (step.child("ROI")) StoreRegion();
    testStep(selectedStep_);
}

void Catalogue::StoreRegion() {
    if (selectedStep_ < 0) return;
    // A step that is not found gives an empty pugixml handle, whose child is empty as well, so the
    // one test below covers both cases.
    pugi::xml_node roi = findStep(doc_, tree_.node(selectedStep_).text).child("ROI");
    if (!roi) return;
    setAttribute(roi, "Left", formatInteger(stepRegion_.Left()));
    setAttribute(roi, "Top", formatInteger(stepRegion_.Top()));
    setAttribute(roi, "Right", formatInteger(stepRegion_.Right()));
    setAttribute(roi, "Bottom", formatInteger(stepRegion_.Bottom()));
    // The document is already updated here; without a valid node only the tree text is left alone.
    if (!tree_.valid(regionNode_)) return;
    int32_t node = regionNode_;
    // The text ROI means that regionNode_ is the heading and not its value node, so the region
    // text goes to the first child and the heading keeps its name.
    if (tree_.node(node).text == "ROI") {
        if (tree_.node(node).children.empty()) return;
        node = tree_.node(node).children.front();
    }
    tree_.node(node).text = regionText();
}

}  // namespace demo
