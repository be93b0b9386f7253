// barcode_test.cpp: MV_ReadBarcode on symbols encoded by zint and by the
// numeric band code generator, drawn and degraded at test time.
#include "support/images.h"
#include "support/symbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using mvtest::Drawing;
using mvtest::Grey;
using mvtest::Image;
using mvtest::Modules;
using mvtest::Symbol;

struct Result {
    int32_t rc = -1;
    int32_t found = 1;
    std::string first, second;
    int32_t firstDirection = -7, secondDirection = -7, firstPosition = -7, secondPosition = -7;
    int32_t symbology = -7;
};

constexpr char kUnwritten = '\x7f';

// Reads with text buffers of 120 bytes that start out filled, and checks that
// a text and its NUL are all that the export wrote.
Result read(MVImage* image) {
    Result r;
    char first[120], second[120];
    std::memset(first, kUnwritten, sizeof first);
    std::memset(second, kUnwritten, sizeof second);
    r.rc = MV_ReadBarcode(image, &r.found, first, second, &r.firstDirection, &r.secondDirection,
                          &r.firstPosition, &r.secondPosition, &r.symbology);
    for (char* text : {first, second}) {
        const void* nul = std::memchr(text, '\0', 100);
        if (r.rc != MV_OK) {
            EXPECT_EQ(nul, nullptr) << "a text written on failure";
            continue;
        }
        EXPECT_NE(nul, nullptr) << "no NUL in the first 100 bytes";
        if (!nul) continue;
        for (const char* p = static_cast<const char*>(nul) + 1; p < text + sizeof first; ++p)
            EXPECT_EQ(*p, kUnwritten) << "byte written after the NUL";
    }
    if (r.rc == MV_OK) {
        r.first = first;
        r.second = second;
    }
    return r;
}

Result read(const Grey& grey) {
    Image image = mvtest::toImage(grey);
    return read(image.get());
}

void expectNothing(const Result& r) {
    EXPECT_EQ(r.rc, MV_OK);
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(r.first, "");
    EXPECT_EQ(r.second, "");
    EXPECT_EQ(r.firstDirection, 0);
    EXPECT_EQ(r.secondDirection, 0);
    EXPECT_EQ(r.firstPosition, -1);
    EXPECT_EQ(r.secondPosition, -1);
    EXPECT_EQ(r.symbology, 0);
}

Grey drawn(Symbol symbol, const std::string& data, const Drawing& drawing = {}) {
    const Modules modules = mvtest::zintModules(symbol, data);
    EXPECT_FALSE(modules.empty()) << "zint refused " << data;
    return mvtest::drawSymbol(modules, drawing);
}

// Column of the first bar of a symbol drawn level with whole-pixel modules.
int32_t firstBarColumn(const Drawing& d) {
    return d.margin + static_cast<int32_t>(d.quietModules * d.moduleWidth);
}

// ---- Interface ----

TEST(ReadBarcode, RefusesBadHandlesAndOutputsWithoutWritingAny) {
    Image empty;
    MV_CreateEmptyImage(empty.out());
    EXPECT_EQ(read(nullptr).rc, MV_ERR_PARAMETERS);
    MVImage stranger{};
    EXPECT_EQ(read(&stranger).rc, MV_ERR_INTERNAL);
    Result r = read(empty.get());
    EXPECT_EQ(r.rc, MV_ERR_PARAMETERS);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.symbology, -7);

    Image image = mvtest::toImage(drawn(Symbol::Code39, "ABC"));
    int32_t found = 1, d1 = 5, d2 = 5, p1 = 5, p2 = 5, sym = 5;
    char t1[100] = "x", t2[100] = "y";
    struct Case {
        const char* what;
        int32_t* found;
        char *first, *second;
        int32_t *d1, *d2, *p1, *p2, *sym;
    } cases[] = {
        {"found", nullptr, t1, t2, &d1, &d2, &p1, &p2, &sym},
        {"first text", &found, nullptr, t2, &d1, &d2, &p1, &p2, &sym},
        {"second text", &found, t1, nullptr, &d1, &d2, &p1, &p2, &sym},
        {"first direction", &found, t1, t2, nullptr, &d2, &p1, &p2, &sym},
        {"second direction", &found, t1, t2, &d1, nullptr, &p1, &p2, &sym},
        {"first position", &found, t1, t2, &d1, &d2, nullptr, &p2, &sym},
        {"second position", &found, t1, t2, &d1, &d2, &p1, nullptr, &sym},
        {"symbology", &found, t1, t2, &d1, &d2, &p1, &p2, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MV_ReadBarcode(image.get(), c.found, c.first, c.second, c.d1, c.d2, c.p1, c.p2, c.sym),
                  MV_ERR_PARAMETERS)
            << c.what;
        EXPECT_EQ(found, 1) << c.what;
        EXPECT_STREQ(t1, "x") << c.what;
        EXPECT_EQ(sym, 5) << c.what;
    }
}

TEST(ReadBarcode, ImagesWithoutRowsOrColumnsReadNothing) {
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{0, 0}}) {
        Image image;
        ASSERT_EQ(MV_CreateImage(image.out(), w, h, 1), MV_OK);
        expectNothing(read(image.get()));
    }
}

// ---- What the reader fixes ----

TEST(ReadBarcode, Code39ReadsWithStopForwardAndInverted) {
    const Drawing d;
    Grey grey = drawn(Symbol::Code39, "ABC", d);
    Result r = read(grey);
    EXPECT_EQ(r.found, -1);
    EXPECT_EQ(r.first, "ABC");
    EXPECT_EQ(r.symbology, 16);
    EXPECT_EQ(r.firstDirection, 2);
    EXPECT_EQ(r.firstPosition, firstBarColumn(d));
    EXPECT_EQ(r.second, "");

    mvtest::invert(grey);
    r = read(grey);
    EXPECT_EQ(r.first, "ABC") << "light on dark";
    EXPECT_EQ(r.symbology, 16);
    EXPECT_EQ(r.firstDirection, 2);
}

TEST(ReadBarcode, TurnedSymbolsReadRightToLeftWithColumnsFromTheRightEdge) {
    Drawing d;
    d.angle = 180;
    struct Case {
        Symbol symbol;
        const char* data;
        int32_t direction, symbology;
    } cases[] = {{Symbol::Code39, "XY-12", 1, 16}, {Symbol::Code128, "Morvane 7", 2, 32}};
    for (const Case& c : cases) {
        const Result r = read(drawn(c.symbol, c.data, d));
        EXPECT_EQ(r.first, c.data);
        EXPECT_EQ(r.firstDirection, c.direction) << c.data;
        EXPECT_EQ(r.symbology, c.symbology) << c.data;
        // The start character's first bar is the symbol's rightmost bar; its
        // column counts from 1 at the right edge.
        EXPECT_EQ(r.firstPosition, firstBarColumn(d) + 1) << c.data;
    }
}

TEST(ReadBarcode, Code128SetCReadsItsDigitPairsAndDropsAWrongCheck) {
    const Drawing d;
    const Modules right = mvtest::zintModules(Symbol::Code128, "123456");
    Result r = read(mvtest::drawSymbol(right, d));
    EXPECT_EQ(r.first, "123456");
    EXPECT_EQ(r.symbology, 32);
    EXPECT_EQ(r.firstDirection, 3);
    EXPECT_EQ(r.firstPosition, firstBarColumn(d));

    // The check character of 123457's symbol spliced into 123456's: the 11
    // modules before the 13 of the stop.
    const Modules other = mvtest::zintModules(Symbol::Code128, "123457");
    ASSERT_EQ(other.size(), right.size());
    Modules corrupted = right;
    std::copy(other.end() - 24, other.end() - 13, corrupted.end() - 24);
    ASSERT_NE(corrupted, right);
    expectNothing(read(mvtest::drawSymbol(corrupted, d)));
}

TEST(ReadBarcode, CharactersUnder23PixelsAreNotReadAlongRows) {
    Drawing d;
    d.moduleWidth = 2;
    // Code 128 characters are 22 pixels wide at two pixels a module, and no
    // band reader reads Code 128.
    expectNothing(read(drawn(Symbol::Code128, "ABC123", d)));
    // Code 39 characters are 24 pixels wide there.
    EXPECT_EQ(read(drawn(Symbol::Code39, "ABC123", d)).first, "ABC123");
}

TEST(ReadBarcode, SymbolFreeImagesReadNothing) {
    expectNothing(read(mvtest::blankGrey(300, 40, 200)));
    expectNothing(read(mvtest::blankGrey(300, 40, 0)));
    for (uint32_t seed : {1u, 2u}) {
        Image noise = mvtest::randomImage(640, 120, 1, seed);
        expectNothing(read(noise.get()));
    }
    Grey soft = mvtest::blankGrey(640, 120, 128);
    mvtest::addNoise(soft, 40, 3);
    mvtest::blur(soft, 1.0);
    expectNothing(read(soft));
    // Lines of printed text, whose strokes stand like bars.
    Grey page = mvtest::blankGrey(900, 160, 255);
    int32_t y = 0;
    for (const char* line : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", "*CODE-39* 1111 IIII lllll",
                             "Morvane reads barcodes"}) {
        const Grey text = mvtest::renderedText(line, 2.0f);
        ASSERT_GT(text.height, 0) << line;
        mvtest::paste(page, text, 10, y);
        y += text.height;
    }
    expectNothing(read(page));
    for (const char* name : {"camera.bmp", "coins.bmp", "text.bmp", "coffee.bmp", "astronaut.bmp"}) {
        Image picture;
        const std::string path = std::string(MORVANE_DATA_DIR) + "/images/" + name;
        ASSERT_EQ(MV_LoadImage(path.c_str(), picture.out()), MV_OK) << name;
        const Result r = read(picture.get());
        EXPECT_EQ(r.found, 0) << name << " read " << r.first;
    }
}

// Code 39 texts longer than zint's limit, from the characters of one-letter
// symbols (start, gap, character, gap, stop; 12 modules each and 1 of gap).
Modules longCode39(const std::string& text) {
    const Modules star = mvtest::zintModules(Symbol::Code39, "A");
    Modules modules(star.begin(), star.begin() + 13);
    for (char c : text) {
        const Modules one = mvtest::zintModules(Symbol::Code39, std::string(1, c));
        modules.insert(modules.end(), one.begin() + 13, one.begin() + 26);
    }
    modules.insert(modules.end(), star.end() - 12, star.end());
    return modules;
}

TEST(ReadBarcode, Code128ShiftReadsOneCharacterInTheOtherSet) {
    // zint encodes this in set A with a Shift before the lower-case a.
    const std::string data = "ABC\x01" "a\x02";
    const Result r = read(drawn(Symbol::Code128, data));
    EXPECT_EQ(r.first, data);
    EXPECT_EQ(r.symbology, 32);
}

TEST(ReadBarcode, Code128WithWhatTheTextsCannotCarryGivesNoReading) {
    const std::string nul("A\0B", 3);
    expectNothing(read(drawn(Symbol::Code128, nul)));
    // A byte above 127 is encoded with FNC4.
    expectNothing(read(drawn(Symbol::Code128, "AB\xC4")));
    expectNothing(read(drawn(Symbol::Code128, "ab\xE4")));
}

TEST(ReadBarcode, EmptySymbolsAreNeverAccepted) {
    // Code 39 "**" and Code 128 Start B, check 1, stop.
    const Modules stars = mvtest::modulesFromWidths({1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1});
    const Modules emptyB = mvtest::modulesFromWidths({2, 1, 1, 2, 1, 4, 2, 2, 2, 1, 2, 2, 2, 3, 3, 1, 1, 1, 2});
    for (const Modules& m : {stars, emptyB}) expectNothing(read(mvtest::drawSymbol(m, {})));
}

TEST(ReadBarcode, TextsOfMoreThan99CharactersAreNotAccepted) {
    Drawing d;
    d.moduleWidth = 2;
    d.barHeight = 6;
    const std::string ninetyNine(99, 'K'), hundred(100, 'K');
    EXPECT_EQ(read(mvtest::drawSymbol(longCode39(ninetyNine), d)).first, ninetyNine);
    expectNothing(read(mvtest::drawSymbol(longCode39(hundred), d)));
    d.moduleWidth = 3;
    const std::string digits98(98, '7'), digits100(100, '7');
    EXPECT_EQ(read(drawn(Symbol::Code128, digits98, d)).first, digits98);
    expectNothing(read(drawn(Symbol::Code128, digits100, d)));
}

TEST(ReadBarcode, RowsOfMoreThan2000RunsReadTheSymbolAtEitherEnd) {
    Drawing d;
    d.barHeight = 6;
    d.margin = 1;
    struct Case {
        const char* what;
        Symbol symbol;
        double angle;
        bool atRight;
        int32_t direction;
    } cases[] = {
        {"Code 39 at the left", Symbol::Code39, 0, false, 2},
        {"Code 39 turned, at the right", Symbol::Code39, 180, true, 1},
        {"Code 128 at the left", Symbol::Code128, 0, false, 3},
        {"Code 128 turned, at the right", Symbol::Code128, 180, true, 2},
    };
    for (const Case& c : cases) {
        d.angle = c.angle;
        const Grey symbol = drawn(c.symbol, "AB1", d);
        // Single-pixel stripes: 2048 dark runs in 4096 columns.
        Grey row = mvtest::blankGrey(4096, symbol.height, 0);
        for (int32_t y = 0; y < row.height; ++y)
            for (int32_t x = 1; x < row.width; x += 2) row.at(x, y) = 255;
        const int32_t x0 = c.atRight ? row.width - symbol.width : 0;
        mvtest::paste(row, symbol, x0, 0);
        const Result r = read(row);
        EXPECT_EQ(r.first, "AB1") << c.what;
        EXPECT_EQ(r.firstDirection, c.direction) << c.what;
        EXPECT_EQ(r.firstPosition, firstBarColumn(d) + (c.atRight ? 1 : 0)) << c.what;
    }
}

TEST(ReadBarcode, SymbolsTouchingTheImageEdgesReadWithoutQuietZones) {
    Drawing d;
    d.quietModules = 0;
    d.margin = 0;
    // Code 128 needs no quiet zone: its stop ends at the last column.
    const Result r = read(drawn(Symbol::Code128, "ABC123", d));
    EXPECT_EQ(r.first, "ABC123");
    EXPECT_EQ(r.firstPosition, 0);
    d.angle = 180;
    EXPECT_EQ(read(drawn(Symbol::Code128, "ABC123", d)).first, "ABC123");
    // Code 39 starts only after a quiet zone.
    for (double angle : {0.0, 180.0}) {
        d.angle = angle;
        expectNothing(read(drawn(Symbol::Code39, "ABC123", d)));
    }
}

TEST(ReadBarcode, NumericBandCodeNeedsItsCheckAndANonZeroOne) {
    Drawing d;
    d.moduleWidth = 2;
    const std::string data = "4711";
    const std::string check = mvtest::numericCheck(data);
    ASSERT_EQ(check, "25");  // 1*4 + 2*7 + 3*1 + 4*1
    Result r = read(mvtest::drawSymbol(mvtest::numericModules(data + check), d));
    EXPECT_EQ(r.first, data);
    EXPECT_EQ(r.symbology, 64);
    EXPECT_EQ(r.firstDirection, 2);
    EXPECT_EQ(r.firstPosition, firstBarColumn(d));
    // All bands agree, so the second reading holds the same text.
    EXPECT_EQ(r.second, data);
    d.angle = 180;
    r = read(mvtest::drawSymbol(mvtest::numericModules(data + check), d));
    EXPECT_EQ(r.first, data);
    EXPECT_EQ(r.firstDirection, 1);
    EXPECT_EQ(r.firstPosition, firstBarColumn(d) + 1);
    d.angle = 0;
    expectNothing(read(mvtest::drawSymbol(mvtest::numericModules(data + "19"), d)));
    // 5 * 20 = 100: a check of 00, which is never accepted.
    ASSERT_EQ(mvtest::numericCheck("00000000000000000005"), "00");
    expectNothing(read(mvtest::drawSymbol(mvtest::numericModules("0000000000000000000500"), d)));
}

TEST(ReadBarcode, ReadsPlaneZeroOfColourPlaneAndSubImages) {
    const Drawing d;
    const Grey symbol = drawn(Symbol::Code39, "PLANE-0", d);
    Image colour = mvtest::toColourImage(symbol, 0, 90);
    EXPECT_EQ(read(colour.get()).first, "PLANE-0");
    Image elsewhere = mvtest::toColourImage(symbol, 2, 90);
    expectNothing(read(elsewhere.get()));

    // Plane 2 as a mono sub-image: steps of three bytes.
    Image plane;
    ASSERT_EQ(MV_GetPlaneImage(elsewhere.get(), plane.out(), 2), MV_OK);
    ASSERT_EQ(plane->xInc, 3);
    EXPECT_EQ(read(plane.get()).first, "PLANE-0");

    // The symbol inside a larger noisy picture, read through a rectangle.
    Grey big = mvtest::blankGrey(symbol.width + 80, symbol.height + 60, 0);
    mvtest::addNoise(big, 90, 11);
    mvtest::paste(big, symbol, 50, 30);
    Image whole = mvtest::toImage(big);
    Image part;
    ASSERT_EQ(MV_CreateMapImage(whole.get(), part.out(), 50, 30, 50 + symbol.width - 1,
                                30 + symbol.height - 1),
              MV_OK);
    const Result r = read(part.get());
    EXPECT_EQ(r.first, "PLANE-0");
    EXPECT_EQ(r.firstPosition, firstBarColumn(d));
}

// The generated table: module widths, bar heights, quiet zones, contrast,
// polarity, blur, noise and angles. The read rate is the benchmark's; here
// only that nothing read is wrong. The one exception is the reading without
// a stop character (symbology 17): a row that leaves a low or turned symbol
// through the ends of its bars sees a quiet zone there, and the rule reads
// the characters before it. Such a reading is a prefix of the data; it is
// counted and shown.
TEST(ReadBarcode, GeneratedTableGivesNoWrongRead) {
    int reads = 0, cutWithoutStop = 0;
    const std::vector<mvtest::TableImage> table = mvtest::generatedTable(10, 2024);
    for (const mvtest::TableImage& t : table) {
        const Result r = read(t.grey);
        if (r.found == 0) continue;
        ++reads;
        if (r.symbology == 17 && r.first != t.data && t.data.compare(0, r.first.size(), r.first) == 0) {
            ++cutWithoutStop;
            continue;
        }
        EXPECT_EQ(r.first, t.data) << t.source << " module " << t.moduleWidth << " symbology "
                                   << r.symbology << " direction " << r.firstDirection;
    }
    std::printf("generated table: %d of %zu images read, %d of them cut short without a stop\n",
                reads, table.size(), cutWithoutStop);
}

}  // namespace
