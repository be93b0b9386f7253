// profile_records_test.cpp: deleting, copying, merging and subtracting
// profiles, the two comparisons and the .mvc files.
#include "colour/profile_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

using namespace mvtest;

// The directory comes from the build and must exist already; nothing here creates it.
std::string outputPath(const std::string& name) { return std::string(MORVANE_TEST_OUTPUT_DIR) + "/" + name; }

// Cells that are not named stay 0, and a cell named twice keeps its last count.
Counts cellsOf(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    Counts c{};
    for (auto [cell, count] : cells) c[static_cast<size_t>(cell)] = count;
    return c;
}

// A null variable and a null handle both count as nothing to delete and return MV_OK. Any other
// handle must be one the library still knows.
TEST(DeleteColourProfile, FreesOnlyLiveProfiles) {
    EXPECT_EQ(MV_DeleteColourProfile(nullptr), MV_OK);
    ColourProfile* none = nullptr;
    EXPECT_EQ(MV_DeleteColourProfile(&none), MV_OK);
    Profile profile;
    profile.set(Counts{});
    // Keeps the handle's value, because a successful delete sets the caller's own variable to
    // null. The second delete can then be tried with the stale value.
    ColourProfile* copy = profile.get();
    EXPECT_EQ(MV_DeleteColourProfile(profile.out()), MV_OK);
    EXPECT_EQ(profile.get(), nullptr);
    // Deleted once already: refused, and nothing freed twice.
    EXPECT_EQ(MV_DeleteColourProfile(&copy), MV_ERR_INTERNAL);
    // The variable is cleared even though the call was refused, so the stale handle cannot be used
    // through it again.
    EXPECT_EQ(copy, nullptr);
    // Memory the library never handed out is not freed either.
    ForeignProfile foreign;
    ColourProfile* fake = foreign.get();
    EXPECT_EQ(MV_DeleteColourProfile(&fake), MV_ERR_INTERNAL);
}

TEST(CombineColourProfiles, CopyMergeSubtractPerCellSaturated) {
    // Cell 0 is the plain sum, cells 1 and 2 push merge and subtract over the two ends of the
    // range, and cell 3 cancels out. Cells 4094 and 4095 occur in one table each: subtracting
    // gives 0 - 2 = -2 in 4094 and leaves 100 in 4095.
    const Counts a = cellsOf({{0, 5}, {1, INT32_MAX}, {2, INT32_MIN}, {3, -7}, {4095, 100}});
    const Counts b = cellsOf({{0, 3}, {1, 1}, {2, 1}, {3, 7}, {4094, 2}});
    using Combine = std::function<int32_t(ColourProfile*, ColourProfile*, ColourProfile**)>;
    struct Case {
        const char* what;
        // The common form has two sources and a destination. Copy ignores the second source, so a
        // lambda adapts it.
        Combine run;
        Counts expected;
    };
    const Case cases[] = {
        {"copy", [](ColourProfile* x, ColourProfile*, ColourProfile** d) { return MV_CopyColourProfile(x, d); }, a},
        {"merge", MV_MergeColourProfiles,
         cellsOf({{0, 8}, {1, INT32_MAX}, {2, INT32_MIN + 1}, {3, 0}, {4094, 2}, {4095, 100}})},
        {"subtract", MV_SubtractColourProfile,
         cellsOf({{0, 2}, {1, INT32_MAX - 1}, {2, INT32_MIN}, {3, -14}, {4094, -2}, {4095, 100}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sources are filled again for each operation, because its in-place run overwrites
        // the first.
        Profile pa, pb;
        pa.set(a);
        pb.set(b);
        // Into a new profile, into an existing one, and in place over a.
        Profile made;
        ASSERT_EQ(c.run(pa.get(), pb.get(), made.out()), MV_OK);
        EXPECT_EQ(made.table(), c.expected);
        Profile existing;
        // Cell 7 is empty in both sources, so its 7 would survive if the call added to the old
        // table instead of replacing it.
        existing.set(cellsOf({{7, 7}}));
        ColourProfile* kept = existing.get();
        ASSERT_EQ(c.run(pa.get(), pb.get(), existing.out()), MV_OK);
        // An existing destination is reused: the handle stays and its table changes. Segmentation
        // and teaching, in contrast, store a new handle.
        EXPECT_EQ(existing.get(), kept);
        EXPECT_EQ(existing.table(), c.expected);
        // Source and destination are the same table here, so a cell must be read before its result
        // is written.
        ColourProfile* inPlace = pa.get();
        ASSERT_EQ(c.run(pa.get(), pb.get(), &inPlace), MV_OK);
        EXPECT_EQ(pa.table(), c.expected);
        // Refusals: the sources, then the destination variable.
        ForeignProfile foreign;
        ColourProfile* stale = foreign.get();
        ColourProfile* none = nullptr;
        // pa holds the result of the in-place run by now, which does not matter, since the
        // refusals are judged by their codes.
        EXPECT_EQ(c.run(nullptr, pb.get(), &none), MV_ERR_PARAMETERS);
        EXPECT_EQ(c.run(foreign.get(), pb.get(), &none), MV_ERR_INTERNAL);
        EXPECT_EQ(c.run(pa.get(), pb.get(), nullptr), MV_ERR_PARAMETERS);
        EXPECT_EQ(c.run(pa.get(), pb.get(), &stale), MV_ERR_INTERNAL);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(foreign.counts[0], 0);
    }
    Profile pa;
    pa.set(a);
    ColourProfile* none = nullptr;
    ForeignProfile foreign;
    // The second source is checked apart from the loop, because copy has none to refuse.
    EXPECT_EQ(MV_MergeColourProfiles(pa.get(), nullptr, &none), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_SubtractColourProfile(pa.get(), foreign.get(), &none), MV_ERR_INTERNAL);
}

TEST(CompareColourProfiles, SimilarityInPercent) {
    const int32_t M = INT32_MAX;
    struct Case {
        const char* what;
        Counts a, b;
        int32_t similarity;
    };
    // Both tables are brought to a common total T and D sums the cells' absolute differences; the
    // similarity is the share of 2T that D leaves. Truncated scaling gives (64 - 11) / 64 = 82.8
    // %, so 82, and disjoint tables give D = 2T, so 0.
    const Case cases[] = {
        {"itself", cellsOf({{1, 4}, {2, 6}}), cellsOf({{1, 4}, {2, 6}}), 100},
        {"the same shape at twice the count", cellsOf({{1, 4}, {2, 6}}), cellsOf({{1, 8}, {2, 12}}), 100},
        {"disjoint", cellsOf({{1, 4}}), cellsOf({{2, 9}}), 0},
        // a: 8, 24 against b scaled by 32/8: 32, 0 -> D = 24 + 24, 2T = 64.
        {"half overlapping", cellsOf({{1, 1}, {2, 3}}), cellsOf({{1, 1}}), 25},
        // a scaled by 4/3 truncates to 10 and 21 against 16 and 16: D = 11, 2T = 64.
        {"truncated scaling", cellsOf({{1, 1}, {2, 2}}), cellsOf({{1, 2}, {2, 2}}), 82},
        // Totals 2^32 - 2 and 2^31 - 1: the products leave 64 bits only in
        // the old form; exactly 50 %.
        {"totals beyond 2^31", cellsOf({{0, M}, {1, M}}), cellsOf({{0, M}}), 50},
        {"totals near 2^43", [&] { Counts c; c.fill(M); return c; }(), cellsOf({{0, M}}), 0},
        // a's total is -1: scaled by 1 / -1 the cells flip sign, D far exceeds 2T.
        {"negative counts leave the range, clamped", cellsOf({{0, M}, {1, INT32_MIN}}), cellsOf({{0, 1}}), INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile a, b;
        a.set(c.a);
        b.set(c.b);
        // A start value that no case expects, so a call that returns MV_OK without writing is
        // noticed.
        int32_t similarity = -12345;
        ASSERT_EQ(MV_CompareColourProfiles(a.get(), b.get(), &similarity), MV_OK);
        EXPECT_EQ(similarity, c.similarity);
        // Swapping the profiles must not change the result, whichever of the two has to be scaled.
        ASSERT_EQ(MV_CompareColourProfiles(b.get(), a.get(), &similarity), MV_OK);
        EXPECT_EQ(similarity, c.similarity);
    }
}

// The result is the percentage of a's occupied cells that are not occupied in b, truncated. In the
// last case b lacks one of three, since its cell 2 is negative: 33. The measure has a direction,
// so the arguments are not swapped here.
TEST(CompareColourRange, ShareOfCellsTheOtherLacks) {
    struct Case {
        const char* what;
        Counts a, b;
        int32_t range;
    };
    const Case cases[] = {
        {"itself", cellsOf({{1, 4}, {2, 6}}), cellsOf({{1, 4}, {2, 6}}), 0},
        {"half of a's cells", cellsOf({{1, 4}, {2, 6}, {3, 1}, {4, 1}}), cellsOf({{1, 1}, {2, 1}}), 50},
        {"a within b", cellsOf({{1, 4}}), cellsOf({{1, 1}, {2, 1}}), 0},
        {"negative cells are not occupied", cellsOf({{1, 4}, {2, 6}, {3, 1}}), cellsOf({{1, 1}, {2, -1}, {3, 1}}), 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile a, b;
        a.set(c.a);
        b.set(c.b);
        int32_t range = -1;
        ASSERT_EQ(MV_CompareColourRange(a.get(), b.get(), &range), MV_OK);
        EXPECT_EQ(range, c.range);
    }
}

TEST(CompareColourProfiles, RefusedCalls) {
    Profile some, zeroTotal, nothingOccupied;
    some.set(cellsOf({{1, 4}}));
    // 4 and -4 cancel to a total of 0 although cell 1 is occupied. The next profile is the
    // opposite: its total is -4, but no cell is occupied. The two comparisons fail on different
    // ones.
    zeroTotal.set(cellsOf({{1, 4}, {2, -4}}));
    nothingOccupied.set(cellsOf({{1, -4}}));
    ForeignProfile foreign;
    using Compare = int32_t (*)(ColourProfile*, ColourProfile*, int32_t*);
    // Both comparisons share one signature and must refuse bad handles with the same codes,
    // leaving the output as it was.
    for (Compare compare : {MV_CompareColourProfiles, MV_CompareColourRange}) {
        int32_t out = 77;
        EXPECT_EQ(compare(nullptr, some.get(), &out), MV_ERR_PARAMETERS);
        EXPECT_EQ(compare(some.get(), nullptr, &out), MV_ERR_PARAMETERS);
        EXPECT_EQ(compare(foreign.get(), some.get(), &out), MV_ERR_INTERNAL);
        EXPECT_EQ(compare(some.get(), foreign.get(), &out), MV_ERR_INTERNAL);
        EXPECT_EQ(compare(some.get(), some.get(), nullptr), MV_ERR_PARAMETERS);
        EXPECT_EQ(out, 77);
    }
    int32_t out = 77;
    // The range comparison refuses a profile without occupied cells on either side, so b matters
    // too, although the percentage is taken of a's cells.
    EXPECT_EQ(MV_CompareColourRange(some.get(), nothingOccupied.get(), &out), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CompareColourRange(nothingOccupied.get(), some.get(), &out), MV_ERR_PARAMETERS);
    // Scaling uses the ratio of the two totals, which does not exist when one of them is 0.
    EXPECT_EQ(MV_CompareColourProfiles(zeroTotal.get(), some.get(), &out), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CompareColourProfiles(some.get(), zeroTotal.get(), &out), MV_ERR_PARAMETERS);
    EXPECT_EQ(out, 77);
}

// Reads raw bytes without skipping white space. A file that cannot be opened gives an empty
// vector, which the size check of the caller then catches.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces an existing file. The stream is a temporary, so the file is flushed and closed when the
// statement ends and can be loaded right after.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

TEST(ColourProfileFiles, RoundTripOfExtremeCounts) {
    Counts c{};
    // The multiplier is odd, so the low 32 bits differ from cell to cell and a shifted or swapped
    // cell shows up after loading.
    for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<int32_t>(i * 2654435761u);
    // Four different bytes make the order in the file visible: 4, 3, 2, 1.
    c[0] = 0x01020304;
    c[1] = INT32_MIN;
    c[2] = INT32_MAX;
    c[3] = -1;
    Profile saved;
    saved.set(c);
    const std::string path = outputPath("extreme.mvc");
    ASSERT_EQ(MV_SaveColourProfile(saved.get(), path.c_str()), MV_OK);
    const std::vector<uint8_t> bytes = fileBytes(path);
    // 4096 cells of four bytes each, with no header or trailer.
    ASSERT_EQ(bytes.size(), 16384u);
    // Little-endian whatever the host.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
              (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}));
    Profile loaded;
    ASSERT_EQ(MV_LoadColourProfile(loaded.out(), path.c_str()), MV_OK);
    EXPECT_EQ(loaded.table(), c);
    // Into an existing profile, which keeps its handle.
    Profile existing;
    existing.set(Counts{});
    ColourProfile* kept = existing.get();
    ASSERT_EQ(MV_LoadColourProfile(existing.out(), path.c_str()), MV_OK);
    EXPECT_EQ(existing.get(), kept);
    EXPECT_EQ(existing.table(), c);
}

TEST(ColourProfileFiles, UnusableFilesLeaveTheVariableAlone) {
    Profile saved;
    saved.set(cellsOf({{5, 5}}));
    const std::string good = outputPath("good.mvc");
    ASSERT_EQ(MV_SaveColourProfile(saved.get(), good.c_str()), MV_OK);
    std::vector<uint8_t> bytes = fileBytes(good);
    const std::string shortFile = outputPath("short.mvc"), longFile = outputPath("long.mvc"), emptyFile = outputPath("empty.mvc");
    writeBytes(shortFile, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    // Added after the short copy was taken: the long file is the good one plus one byte, 16385 in
    // all.
    bytes.push_back(0);
    writeBytes(longFile, bytes);
    writeBytes(emptyFile, {});
    struct Case {
        const char* what;
        std::string path;
    };
    // The size must match exactly in both directions. Files of a wrong size and paths that cannot
    // be read share one code, MV_ERR_OTHER.
    const Case cases[] = {
        {"100 bytes", shortFile},
        {"one byte too many", longFile},
        {"empty", emptyFile},
        {"missing", outputPath("no-such-file.mvc")},
        {"a directory", std::string(MORVANE_TEST_OUTPUT_DIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColourProfile* none = nullptr;
        EXPECT_EQ(MV_LoadColourProfile(&none, c.path.c_str()), MV_ERR_OTHER);
        EXPECT_EQ(none, nullptr);
        Profile existing;
        // Cell 9 differs from cell 5 of the saved profile, so a table partly overwritten from the
        // long file would be noticed.
        existing.set(cellsOf({{9, 9}}));
        ColourProfile* kept = existing.get();
        EXPECT_EQ(MV_LoadColourProfile(existing.out(), c.path.c_str()), MV_ERR_OTHER);
        EXPECT_EQ(existing.get(), kept);
        EXPECT_EQ(existing.table(), cellsOf({{9, 9}}));
    }
    ColourProfile* none = nullptr;
    ForeignProfile foreign;
    ColourProfile* stale = foreign.get();
    EXPECT_EQ(MV_LoadColourProfile(&none, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_LoadColourProfile(nullptr, good.c_str()), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_LoadColourProfile(&stale, good.c_str()), MV_ERR_INTERNAL);
    // The file is good and would put 5 into this cell, so the 0 shows that the foreign handle was
    // refused before anything was loaded into it.
    EXPECT_EQ(foreign.counts[5], 0);
    EXPECT_EQ(MV_SaveColourProfile(nullptr, good.c_str()), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_SaveColourProfile(foreign.get(), good.c_str()), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_SaveColourProfile(saved.get(), nullptr), MV_ERR_PARAMETERS);
    // Saving does not create missing directories; it fails like an unreadable file does on
    // loading.
    EXPECT_EQ(MV_SaveColourProfile(saved.get(), outputPath("no-such-dir/x.mvc").c_str()), MV_ERR_OTHER);
}

}  // namespace
