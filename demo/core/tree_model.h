// tree_model.h: the function tree as plain data: nodes with a text, an
// optional key and a tag, stable ids, expansion and selection; the window
// shows it in a tree widget.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct TreeNode {
    std::string text;
    std::string key;
    std::string tag;
    int32_t parent = -1;  // -1 for a root node
    std::vector<int32_t> children;
    bool expanded = false;
};

class TreeModel {
public:
    void clear() {
        nodes_.clear();
        roots_.clear();
        selected_ = -1;
    }
    int32_t addRoot(const std::string& text, const std::string& key) {
        nodes_.push_back({text, key, {}, -1, {}, false});
        roots_.push_back(size() - 1);
        return size() - 1;
    }
    int32_t addChild(int32_t parent, const std::string& text) {
        nodes_.push_back({text, {}, {}, parent, {}, false});
        const int32_t id = size() - 1;
        nodes_[static_cast<size_t>(parent)].children.push_back(id);
        return id;
    }
    bool valid(int32_t id) const { return id >= 0 && id < size(); }
    TreeNode& node(int32_t id) { return nodes_[static_cast<size_t>(id)]; }
    const TreeNode& node(int32_t id) const { return nodes_[static_cast<size_t>(id)]; }
    bool isRoot(int32_t id) const { return valid(id) && node(id).parent < 0; }
    const std::vector<int32_t>& roots() const { return roots_; }
    int32_t size() const { return static_cast<int32_t>(nodes_.size()); }
    int32_t selected() const { return selected_; }
    void select(int32_t id) { selected_ = id; }
    // The first child of `id` whose text is `text`, or -1.
    int32_t childNamed(int32_t id, const std::string& text) const {
        for (int32_t c : node(id).children)
            if (node(c).text == text) return c;
        return -1;
    }

private:
    std::vector<TreeNode> nodes_;
    std::vector<int32_t> roots_;
    int32_t selected_ = -1;
};

}  // namespace demo
