// documents.cpp: bounded document reading, atomic writing and text conversions.
#include "documents.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

#include "region.h"

namespace demo {
namespace {

// Depth of the deepest node, walked without recursion.
int depthOf(const pugi::xml_node& root) {
    // The root is not counted, but a text node is: an element a that holds b, which holds only
    // text, gives 3. A document without nodes gives 0.
    int depth = 0, deepest = 0;
    pugi::xml_node node = root.first_child();
    if (!node) return 0;
    depth = 1;
    while (node) {
        deepest = std::max(deepest, depth);
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // A node without children or a next sibling ends its branch, so the walk climbs one level
        // at a time until an ancestor has a sibling. Reaching the root means that the whole tree
        // has been seen.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == root) return deepest;
        }
        if (node) node = node.next_sibling();
    }
    return deepest;
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A whole decimal number; from_chars takes no leading plus.
std::optional<double> parseNumber(std::string_view text) {
    text = trimmed(text);
    // Blanks go before the sign is looked at, so " +5 " gives 5, while "+ 5" is refused because of
    // the blank inside it.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    // Only decimal forms: no "inf", "nan" or hexadecimal.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E'))
            return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be the end of the text, otherwise "1.2.3" would pass as 1.2. A value outside
    // the range of double, such as 1e999, sets ec and is refused too.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

LoadResult loadDocumentBytes(pugi::xml_document& doc, std::string_view bytes) {
    if (bytes.size() > kMaxDocumentBytes) return {false, "Document larger than 16 MiB"};
    // Parsing goes into a scratch document, so that a syntax error or too much depth is found
    // before `doc` is touched.
    pugi::xml_document parsed;
    const pugi::xml_parse_result result = parsed.load_buffer(bytes.data(), bytes.size());
    if (!result)
        return {false, std::string(result.description()) + " at offset " + std::to_string(result.offset)};
    if (depthOf(parsed) > kMaxDocumentDepth) return {false, "Document nested deeper than 64 levels"};
    // reset copies the whole tree, so node handles that callers still hold into the old content of
    // `doc` are invalid from here on.
    doc.reset(parsed);
    return {true, {}};
}

LoadResult loadDocument(pugi::xml_document& doc, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "Cannot open " + path + ": " + std::strerror(errno)};
    std::string bytes;
    // One byte more than the limit is asked for: a file that is too large fills the buffer and
    // fails the size check in loadDocumentBytes, however long it really is.
    bytes.resize(kMaxDocumentBytes + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the buffer sets eofbit and failbit in the normal case, so only badbit
    // counts as a read error.
    if (in.bad()) return {false, "Cannot read " + path};
    return loadDocumentBytes(doc, bytes);
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    // The temporary file lies in the same directory, hence on the same file system, which rename
    // needs. The process id keeps two processes that write the same path apart.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings a write error to light before the state is tested; a failed open ends in
        // the same branch. The enclosing block closes the file before it is renamed.
        out.flush();
        if (!out) {
            // The message is built before std::remove, which may change errno.
            if (error) *error = "Cannot write " + path + ": " + std::strerror(errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        if (error) *error = "Cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int32_t saveImageAtomically(MVImage* image, const std::string& path) {
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    int32_t code = MV_SaveImage(image, temporary.c_str());
    // The rename is tried only after a successful save; a failure of either one removes the
    // temporary file below.
    if (code == MV_OK && std::rename(temporary.c_str(), path.c_str()) != 0) code = MV_ERR_OTHER;
    if (code != MV_OK) std::remove(temporary.c_str());
    return code;
}

LoadResult saveDocument(const pugi::xml_document& doc, const std::string& path) {
    // The document is turned into text in memory first, so the file is written in one piece.
    std::ostringstream text;
    doc.save(text, "  ");
    std::string error;
    if (!writeFileAtomically(path, text.str(), &error)) return {false, error};
    return {true, {}};
}

std::optional<int32_t> parseInteger(std::string_view text) {
    const std::optional<double> v = parseNumber(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    // The range is checked after rounding and in 64 bits: "2.5" gives 2, "3.5" gives 4, and
    // "2147483648" is refused instead of wrapping.
    const int64_t r = roundHalfEven(*v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(r);
}

std::optional<double> parseReal(std::string_view text) {
    const std::optional<double> v = parseNumber(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return *v;
}

std::optional<bool> parseTruth(std::string_view text) {
    const std::string_view t = trimmed(text);
    // Only the text is lowered, so `word` must be given in lower case.
    const auto equalsNoCase = [&](std::string_view word) {
        if (t.size() != word.size()) return false;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
        return true;
    };
    if (equalsNoCase("true")) return true;
    if (equalsNoCase("false")) return false;
    // Any number other than zero is true: "0.5" gives true, "0.0" false, and "yes" gives no value.
    if (const std::optional<double> v = parseReal(t)) return *v != 0;
    return std::nullopt;
}

double leadingNumber(std::string_view text) {
    text = trimmed(text);
    // The longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i > from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        any = digits() || any;
    }
    // Without a digit before the exponent there is no number, so "-", "." and "e5" all give 0.
    if (!any) return 0;
    // The exponent counts only when digits follow it: "12.5e3mm" gives 12500, but "3em" stops
    // before the e and gives 3.
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits()) end = i;
    }
    return parseReal(text.substr(0, end)).value_or(0);
}

std::string formatInteger(int64_t value) { return std::to_string(value); }

std::string formatReal(double value) {
    // Fixed notation can be long: the smallest positive double, about 5e-324, takes 326
    // characters.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

bool isNumeric(const pugi::xml_attribute& attribute) {
    // A number that is too large for 32 bits still counts as numeric here, though parseInteger
    // refuses it.
    return attribute && parseNumber(attribute.value()).has_value();
}

pugi::xml_node findStep(const pugi::xml_node& root, std::string_view name) {
    return findFirst(root, [&](const pugi::xml_node& n) {
        // The attribute only has to exist, even if empty. A parameter element that shares the name
        // but has no Function is passed over.
        return name == n.name() && n.attribute("Function");
    });
}

}  // namespace demo
