// documents.h: reading and writing the demo's XML documents safely, and the
// locale-independent text forms of integers, reals and truth values.
#pragma once

#include "morvane.h"

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// Documents larger than this, or nested deeper, are refused.
inline constexpr std::size_t kMaxDocumentBytes = 16u << 20;
inline constexpr int kMaxDocumentDepth = 64;

// Outcome of reading a document: empty message on success.
struct LoadResult {
    bool ok = false;
    std::string message;  // the reason, with the parser's offset where it has one
};

// Reads an XML file into `doc` only when it is readable, small enough, well
// formed and not too deep; otherwise `doc` is left as it was.
LoadResult loadDocument(pugi::xml_document& doc, const std::string& path);
// The same for bytes in memory (the fuzz target and tests).
LoadResult loadDocumentBytes(pugi::xml_document& doc, std::string_view bytes);
// Writes to a temporary name beside `path`, then renames it into place.
LoadResult saveDocument(const pugi::xml_document& doc, const std::string& path);
// MV_SaveImage under a temporary name beside `path`, renamed into place: an
// existing file is replaced whole or not at all. The save's code, or 3 when
// the rename fails.
int32_t saveImageAtomically(MVImage* image, const std::string& path);
// Writes bytes to `path` the same way.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Text to value: a decimal number with optional blanks around it, a fraction
// and an exponent; integers are rounded half to even and must fit 32 bits,
// reals must be finite. Truth: "True" or "False" in any case, or a number.
std::optional<int32_t> parseInteger(std::string_view text);
std::optional<double> parseReal(std::string_view text);
std::optional<bool> parseTruth(std::string_view text);
// The leading number of a text as a decimal (0 when it starts with none).
double leadingNumber(std::string_view text);

// Value to text: integers in decimal, reals in fixed notation, shortest form
// that reads back to the same value, truth values "True" and "False".
std::string formatInteger(int64_t value);
std::string formatReal(double value);
inline const char* formatTruth(bool value) { return value ? "True" : "False"; }

// True when the attribute holds a decimal number (the whole text).
bool isNumeric(const pugi::xml_attribute& attribute);

// The first element below `root` (document order, depth-first, iterative)
// for which pred holds; none when there is none.
template <class Pred>
pugi::xml_node findFirst(pugi::xml_node root, Pred pred) {
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        if (node.type() == pugi::node_element && pred(node)) return node;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node != root) node = node.next_sibling();
    }
    return {};
}

// The step element named `name` (an element with an attribute Function),
// first in document order.
pugi::xml_node findStep(const pugi::xml_node& root, std::string_view name);

}  // namespace demo
