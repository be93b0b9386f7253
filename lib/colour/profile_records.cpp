// profile_records.cpp: the lifecycle of colour profiles, their cell-wise
// arithmetic, the two comparisons and the .mvc files.
#include "colour/colour_profile.h"

#include "frame/byte_reader.h"
#include "frame/live_records.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace mv {

using LiveProfiles = LiveRecords<ColourProfile>;

ColourProfile* createProfile() {
    auto profile = std::make_unique<ColourProfile>();
    LiveProfiles::add(profile.get());
    return profile.release();
}

int32_t checkProfile(const ColourProfile* profile) {
    if (profile == nullptr) return MV_ERR_PARAMETERS;
    return LiveProfiles::contains(profile) ? MV_OK : MV_ERR_INTERNAL;
}

int32_t profileInVariable(ColourProfile** variable, ColourProfile*& profile) {
    if (variable == nullptr) return MV_ERR_PARAMETERS;
    if (*variable == nullptr) *variable = createProfile();
    if (!LiveProfiles::contains(*variable)) return MV_ERR_INTERNAL;
    profile = *variable;
    return MV_OK;
}

int32_t decodeProfile(const uint8_t* bytes, size_t size, int32_t* counts) {
    if (size != kProfileFileBytes) return MV_ERR_OTHER;
    const ByteReader reader(bytes, size);
    int32_t decoded[kProfileCells];
    for (int32_t cell = 0; cell < kProfileCells; ++cell)
        if (!reader.i32le(4 * static_cast<size_t>(cell), decoded[cell])) return MV_ERR_OTHER;
    std::copy(decoded, decoded + kProfileCells, counts);
    return MV_OK;
}

void encodeProfile(const int32_t* counts, uint8_t* bytes) {
    for (int32_t cell = 0; cell < kProfileCells; ++cell)
        putU32le(bytes + 4 * cell, static_cast<uint32_t>(counts[cell]));
}

namespace {

__extension__ typedef __int128 Wide;

int32_t deleteProfile(ColourProfile** variable) {
    if (variable == nullptr || *variable == nullptr) return MV_OK;
    ColourProfile* profile = *variable;
    *variable = nullptr;
    // A profile the library did not make (or has freed) is never freed again.
    if (!LiveProfiles::remove(profile)) return MV_ERR_INTERNAL;
    delete profile;
    return MV_OK;
}

int32_t copyProfile(const ColourProfile* src, ColourProfile** dest) {
    if (int32_t rc = checkProfile(src)) return rc;
    ColourProfile* dst = nullptr;
    if (int32_t rc = profileInVariable(dest, dst)) return rc;
    if (dst != src) std::copy(src->counts, src->counts + kProfileCells, dst->counts);
    return MV_OK;
}

// dest = op(a, b) cell by cell, saturated; dest may be a or b.
template <class Op>
int32_t combineProfiles(const ColourProfile* a, const ColourProfile* b, ColourProfile** dest, Op op) {
    if (int32_t rc = checkProfile(a)) return rc;
    if (int32_t rc = checkProfile(b)) return rc;
    ColourProfile* dst = nullptr;
    if (int32_t rc = profileInVariable(dest, dst)) return rc;
    for (int32_t cell = 0; cell < kProfileCells; ++cell)
        dst->counts[cell] = saturateCount(op(int64_t{a->counts[cell]}, int64_t{b->counts[cell]}));
    return MV_OK;
}

int64_t totalOf(const int32_t* counts) {
    int64_t total = 0;
    for (int32_t cell = 0; cell < kProfileCells; ++cell) total += counts[cell];
    return total;
}

Wide magnitudeOf(Wide v) { return v < 0 ? -v : v; }

// The profile with the smaller total is scaled to the larger one, both by 8;
// then (2T - D) * 100 / (2T). Totals reach 2^43 and scaled cells 2^77, so the
// sums and the product are formed in 128 bits; negative counts can carry the
// result outside 0..100, and it is clamped to int32.
int32_t compareProfiles(const ColourProfile* a, const ColourProfile* b, int32_t* similarity) {
    if (int32_t rc = checkProfile(a)) return rc;
    if (int32_t rc = checkProfile(b)) return rc;
    if (similarity == nullptr) return MV_ERR_PARAMETERS;
    const int64_t totalA = totalOf(a->counts), totalB = totalOf(b->counts);
    if (totalA == 0 || totalB == 0) return MV_ERR_PARAMETERS;
    const Wide larger = std::max(totalA, totalB), smaller = std::min(totalA, totalB);
    auto scaled = [&](int32_t count, int64_t total) -> Wide {
        const Wide times8 = Wide{count} * 8;
        return total == smaller && totalA != totalB ? times8 * larger / smaller : times8;
    };
    Wide difference = 0;
    for (int32_t cell = 0; cell < kProfileCells; ++cell)
        difference += magnitudeOf(scaled(a->counts[cell], totalA) - scaled(b->counts[cell], totalB));
    const Wide twiceT = 2 * (8 * larger);
    const Wide result = (twiceT - difference) * 100 / twiceT;
    *similarity = result > INT32_MAX ? INT32_MAX : result < INT32_MIN ? INT32_MIN : static_cast<int32_t>(result);
    return MV_OK;
}

int32_t compareRange(const ColourProfile* a, const ColourProfile* b, int32_t* range) {
    if (int32_t rc = checkProfile(a)) return rc;
    if (int32_t rc = checkProfile(b)) return rc;
    if (range == nullptr) return MV_ERR_PARAMETERS;
    int32_t inA = 0, inB = 0, common = 0;
    for (int32_t cell = 0; cell < kProfileCells; ++cell) {
        const bool occupiedA = a->counts[cell] > 0, occupiedB = b->counts[cell] > 0;
        inA += occupiedA;
        inB += occupiedB;
        common += occupiedA && occupiedB;
    }
    if (inA == 0 || inB == 0) return MV_ERR_PARAMETERS;
    *range = (inA - common) * 100 / inA;
    return MV_OK;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file is read and checked before the profile is touched: a file
// that cannot be read or is not exactly 16384 bytes long leaves the caller's
// variable and any profile in it as they were. One byte more than a profile
// is read, which is enough to tell a longer file.
int32_t loadProfile(ColourProfile** variable, const char* fileName) {
    if (variable == nullptr || fileName == nullptr) return MV_ERR_PARAMETERS;
    if (*variable != nullptr && !LiveProfiles::contains(*variable)) return MV_ERR_INTERNAL;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "rb"));
    if (!file) return MV_ERR_OTHER;
    std::vector<uint8_t> bytes(kProfileFileBytes + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) return MV_ERR_OTHER;
    int32_t counts[kProfileCells];
    if (int32_t rc = decodeProfile(bytes.data(), got, counts)) return rc;
    ColourProfile* profile = nullptr;
    if (int32_t rc = profileInVariable(variable, profile)) return rc;
    std::copy(counts, counts + kProfileCells, profile->counts);
    return MV_OK;
}

int32_t saveProfile(const ColourProfile* profile, const char* fileName) {
    if (int32_t rc = checkProfile(profile)) return rc;
    if (fileName == nullptr) return MV_ERR_PARAMETERS;
    std::vector<uint8_t> bytes(kProfileFileBytes);
    encodeProfile(profile->counts, bytes.data());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "wb"));
    if (!file) return MV_ERR_OTHER;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return MV_ERR_OTHER;
    // A write that fails only when the buffered bytes reach the disk shows at the close.
    if (std::fclose(file.release()) != 0) return MV_ERR_OTHER;
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_DeleteColourProfile(ColourProfile** profile) {
    return guarded([&] { return deleteProfile(profile); });
}

MV_API int32_t MV_CopyColourProfile(ColourProfile* src, ColourProfile** dest) {
    return guarded([&] { return copyProfile(src, dest); });
}

MV_API int32_t MV_MergeColourProfiles(ColourProfile* a, ColourProfile* b, ColourProfile** dest) {
    return guarded([&] { return combineProfiles(a, b, dest, [](int64_t x, int64_t y) { return x + y; }); });
}

MV_API int32_t MV_SubtractColourProfile(ColourProfile* a, ColourProfile* b, ColourProfile** dest) {
    return guarded([&] { return combineProfiles(a, b, dest, [](int64_t x, int64_t y) { return x - y; }); });
}

MV_API int32_t MV_CompareColourProfiles(ColourProfile* a, ColourProfile* b, int32_t* similarity) {
    return guarded([&] { return compareProfiles(a, b, similarity); });
}

MV_API int32_t MV_CompareColourRange(ColourProfile* a, ColourProfile* b, int32_t* range) {
    return guarded([&] { return compareRange(a, b, range); });
}

MV_API int32_t MV_LoadColourProfile(ColourProfile** profile, const char* fileName) {
    return guarded([&] { return loadProfile(profile, fileName); });
}

MV_API int32_t MV_SaveColourProfile(ColourProfile* profile, const char* fileName) {
    return guarded([&] { return saveProfile(profile, fileName); });
}

}  // extern "C"
