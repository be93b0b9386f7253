// documents_test.cpp: bounded reading, atomic writing and the text forms of
// numbers and truth values, under any locale.
#include "documents.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>

namespace {

// Each row sends one text through the three parsers, so it shows where they part. Integers are
// rounded, ties going to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked
// after rounding, so -2147483648.4 still fits, while 2147483648 has no integer value but remains a
// real and counts as true. An empty optional means the text was refused, which is not the same as
// 0 or false.
TEST(Documents, TextToValue) {
    struct Case {
        const char* text;
        std::optional<int32_t> integer;
        std::optional<double> real;
        std::optional<bool> truth;
    };
    const Case cases[] = {
        {"42", 42, 42.0, true},
        {" -7 ", -7, -7.0, true},
        {"2.5", 2, 2.5, true},
        {"3.5", 4, 3.5, true},
        {"1e3", 1000, 1000.0, true},
        {"+0.25", 0, 0.25, true},
        {"0", 0, 0.0, false},
        {"2147483647", 2147483647, 2147483647.0, true},
        {"2147483648", std::nullopt, 2147483648.0, true},
        {"-2147483648.4", -2147483647 - 1, -2147483648.4, true},
        {"1e999", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {".5", 0, 0.5, true},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
        {"3,2", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt, std::nullopt},
        {"TRUE", std::nullopt, std::nullopt, true},
        {"false", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(demo::parseInteger(c.text), c.integer);
        EXPECT_EQ(demo::parseReal(c.text), c.real);
        EXPECT_EQ(demo::parseTruth(c.text), c.truth);
    }
}

TEST(Documents, LeadingNumberAndFormats) {
    EXPECT_EQ(demo::leadingNumber("12abc"), 12);
    // The longest numeric prefix counts, exponent included: -1.5e2 is read and the x dropped.
    EXPECT_EQ(demo::leadingNumber("-1.5e2x"), -150);
    // An e without digits after it is no exponent, so reading stops at 2.
    EXPECT_EQ(demo::leadingNumber("2e"), 2);
    EXPECT_EQ(demo::leadingNumber("abc"), 0);
    EXPECT_EQ(demo::formatReal(3.2), "3.2");
    // The sum is not the double nearest to 0.3, and all 17 digits are needed to read the same
    // value back.
    EXPECT_EQ(demo::formatReal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(demo::formatReal(1e21), "1000000000000000000000");
    EXPECT_EQ(demo::formatReal(-0.000125), "-0.000125");
    EXPECT_EQ(demo::formatInteger(-2147483648LL), "-2147483648");
}

TEST(Documents, CommaLocaleChangesNothing) {
    const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
    // setlocale returns a pointer into storage that the next call may overwrite, so the name is
    // copied at once.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The first installed locale wins. If none is installed, the checks run under the current one.
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name)) break;
    EXPECT_EQ(demo::parseReal("3.2"), 3.2);
    EXPECT_EQ(demo::formatReal(3.25), "3.25");
    // The locale belongs to the whole process, so leaving it changed would leak into later tests.
    std::setlocale(LC_ALL, before.c_str());
}

TEST(Documents, MalformedDocumentsChangeNothing) {
    // The 70 levels are properly closed, so depth is the only ground for refusal.
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += "<a>";
    for (int i = 0; i < 70; ++i) deep += "</a>";
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;  // a part of the message
    };
    const Case cases[] = {
        {"not XML", "hello", "offset"},
        {"truncated", "<Groups><Filters Group=\"\"><Gaussian", "offset"},
        {"oversized", std::string(demo::kMaxDocumentBytes + 1, ' '), "16 MiB"},
        {"nested deeper than 64", deep, "64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        // This marker node must survive the failed load, which proves the old content is not
        // cleared first.
        doc.append_child("Kept");
        const demo::LoadResult r = demo::loadDocumentBytes(doc, c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        EXPECT_TRUE(doc.child("Kept"));
    }
    pugi::xml_document doc;
    EXPECT_FALSE(demo::loadDocument(doc, "/nonexistent/folder/file.xml").ok);
}

TEST(Documents, SavedAtomicallyAndReadBack) {
    const std::string path = std::string(MORVANE_TEST_OUTPUT_DIR) + "/documents_roundtrip.xml";
    pugi::xml_document doc;
    doc.append_child("Results").append_attribute("Time").set_value(demo::formatReal(1.5).c_str());
    // An assertion, because the reading below has no file to work on if saving failed.
    ASSERT_TRUE(demo::saveDocument(doc, path).ok);
    pugi::xml_document back;
    ASSERT_TRUE(demo::loadDocument(back, path).ok);
    EXPECT_STREQ(back.child("Results").attribute("Time").value(), "1.5");
    EXPECT_FALSE(demo::saveDocument(doc, "/nonexistent/folder/file.xml").ok);
}

TEST(Documents, FindStepComparesNamesExactly) {
    pugi::xml_document doc;
    ASSERT_TRUE(demo::loadDocumentBytes(doc, R"(<Groups><G Group=""><Blob/><x><Blob Function=""><A Value="1"/></Blob></x>
        <Blob Function="" Second=""/></G></Groups>)").ok);
    // The search goes depth first in document order. It passes over the first Blob, which has no
    // Function attribute, and reaches the one nested in x before the later sibling; the child A
    // tells them apart.
    const pugi::xml_node step = demo::findStep(doc, "Blob");
    ASSERT_TRUE(step);
    EXPECT_TRUE(step.child("A"));
    EXPECT_FALSE(demo::findStep(doc, ""));
    EXPECT_FALSE(demo::findStep(doc, ".5"));
    EXPECT_FALSE(demo::findStep(doc, "blob"));
}

}  // namespace
