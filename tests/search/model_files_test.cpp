// Tests of the .mvmdl and .mvml files: exact lengths and bytes, round trips
// that search alike, registration of loaded images, and hostile files.
#include "search/model_files.h"
#include "search/search_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace mvtest;

// The folder must already exist, since opening an output stream does not create folders.
std::string outputPath(const char* name) { return std::string(MORVANE_TEST_OUTPUT_DIR) + "/" + name; }

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty vector, which then fails the comparison in the caller.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Any earlier content is replaced. The stream is flushed and closed when the function returns, so
// the file can be read straight afterwards.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The defaulted comparison is exact, also for the doubles: a loaded model has to reproduce
// position and score without any tolerance.
struct Found {
    double x, y, score;
    int32_t count;
    bool operator==(const Found&) const = default;
};

Found find(MVImage* image, SearchModel* model) {
    // Zeroed at the start, so a search that fails before writing its outputs still returns defined
    // values.
    Found f{};
    SearchResults* results = nullptr;
    EXPECT_EQ(MV_OSModelUse(image, model, 50, 0, 0, 0, 0, &f.x, &f.y, &f.score, &f.count, &results), MV_OK);
    MV_OSDeleteResults(&results);
    return f;
}

TEST(ModelFiles, ModelRoundTripKeepsBytesAndResults) {
    Image train = patternScene(120, 100, 1, {{20, 20}});
    Image scene = patternScene(300, 220, 1, {{37, 21}, {201, 133}});
    for (int32_t scale : {5, 1}) {
        SearchModel* model = nullptr;
        ASSERT_EQ(MV_OSModelTrain(train.get(), 0, &model, 20, 20, 83, 83, scale, 40), MV_OK);
        ASSERT_EQ(MV_OSModelSetOrigin(model, 3, -4), MV_OK);
        const std::string path = outputPath("round_trip.mvmdl");
        ASSERT_EQ(MV_OSModelSave(model, path.c_str()), MV_OK);
        const std::vector<uint8_t> bytes = readBytes(path);
        // The file is one flag byte, a 32-byte model record, then a 40-byte image record with its
        // pixels, and the same again for the decimated image. The sum shows that there is no
        // padding or trailer between the parts.
        EXPECT_EQ(bytes.size(), 1u + 32 + 40 + static_cast<size_t>(model->image->bufferSize) + 40 +
                                    static_cast<size_t>(model->decimatedImage->bufferSize));
        EXPECT_EQ(bytes[0], 1);
        SearchModel* back = nullptr;
        // Counted directly before the load, so the images already registered by the test do not
        // matter.
        const size_t before = mv::registeredImageCount();
        ASSERT_EQ(MV_OSModelLoad(&back, path.c_str()), MV_OK);
        EXPECT_EQ(mv::registeredImageCount(), before);  // its images stay unregistered
        EXPECT_EQ(MV_OSModelGetScale(back), scale);
        EXPECT_EQ(find(scene.get(), back), find(scene.get(), model)) << scale;
        MVImage* image = nullptr;
        ASSERT_EQ(MV_OSModelGetImage(back, &image), MV_OK);
        EXPECT_EQ(MV_ImageWidth(image), -99);  // image exports refuse it
        const std::string again = outputPath("round_trip_again.mvmdl");
        ASSERT_EQ(MV_OSModelSave(back, again.c_str()), MV_OK);
        // Saving the loaded model must give identical bytes, so nothing that differs between the
        // two copies in memory, such as a buffer address, may reach the file.
        EXPECT_EQ(readBytes(again), bytes);
        MV_OSModelDelete(&back);
        MV_OSModelDelete(&model);
    }
}

TEST(ModelFiles, ListRoundTripKeepsOrderAndIdentifiers) {
    Image train = patternScene(120, 100, 1, {{20, 20}});
    const size_t start = mv::registeredImageCount();
    ModelList* list = nullptr;
    for (int32_t id : {30, -7, 65}) {
        SearchModel* m = nullptr;
        // The remainder shifts one training corner: -7 % 5 is -2 in C++, so the second model
        // starts at 18 while the others start at 20. Its size differs too, which makes a mix-up of
        // models visible.
        ASSERT_EQ(MV_OSModelTrain(train.get(), 0, &m, 20 + id % 5, 20, 83, 83, 5, 40), MV_OK);
        ASSERT_EQ(MV_OSModelListAddModel(&list, m, id), MV_OK);
    }
    const std::string path = outputPath("three.mvml");
    ASSERT_EQ(MV_OSModelListSave(list, path.c_str()), MV_OK);
    const std::vector<uint8_t> bytes = readBytes(path);
    ModelList* back = nullptr;
    // The original list is still alive here, so the difference counts only what the load
    // registers: one image per model, not two.
    const size_t before = mv::registeredImageCount();
    ASSERT_EQ(MV_OSModelListLoad(&back, path.c_str()), MV_OK);
    EXPECT_EQ(mv::registeredImageCount(), before + 3);  // each model's image is registered
    int32_t count = 0;
    ASSERT_EQ(MV_OSModelListCount(back, &count), MV_OK);
    ASSERT_EQ(count, 3);
    const int32_t ids[] = {30, -7, 65};
    // List positions count from 1, the array of identifiers from 0.
    for (int32_t k = 1; k <= 3; ++k) {
        SearchModel* m = nullptr;
        ASSERT_EQ(MV_OSModelListModel(back, k, &m), MV_OK);
        EXPECT_EQ(MV_OSModelGetIdentifier(m), ids[k - 1]);
        MVImage* image = nullptr;
        ASSERT_EQ(MV_OSModelGetImage(m, &image), MV_OK);
        EXPECT_EQ(MV_ImageWidth(image), m->image->width);
    }
    ASSERT_EQ(MV_OSModelListSave(back, outputPath("three_again.mvml").c_str()), MV_OK);
    EXPECT_EQ(readBytes(outputPath("three_again.mvml")), bytes);
    MV_OSModelListDelete(&back, 1);
    MV_OSModelListDelete(&list, 1);
    // The starting count was taken after the training image was made. Returning to it shows that
    // deleting both lists released every image their models had registered.
    EXPECT_EQ(mv::registeredImageCount(), start);

    // The flag byte alone is an empty list.
    writeBytes(outputPath("empty.mvml"), {1});
    // Starts as a non-null dummy that is never dereferenced, so the null check below proves that
    // the load wrote the variable.
    ModelList* empty = reinterpret_cast<ModelList*>(&count);
    EXPECT_EQ(MV_OSModelListLoad(&empty, outputPath("empty.mvml").c_str()), MV_OK);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(MV_OSModelListSave(nullptr, path.c_str()), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_OSModelSave(nullptr, path.c_str()), MV_ERR_PARAMETERS);
}

// Offsets in a saved scale-5 block (after the flag byte) of a 64 x 64 model.
constexpr size_t kScale = 1 + 12, kScore = 1 + 16, kPlane = 1 + 8, kImage = 1 + 32;

// The offsets are odd because of the flag byte, so memcpy is used in place of an unaligned int32_t
// write. There is no bounds check: at + 4 must lie within the buffer.
void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST(ModelFiles, HostileFilesGiveOtherAndLeaveTheVariable) {
    Image train = patternScene(120, 100, 1, {{20, 20}});
    SearchModel* model = nullptr;
    ASSERT_EQ(MV_OSModelTrain(train.get(), 0, &model, 20, 20, 83, 83, 5, 40), MV_OK);
    const std::string path = outputPath("hostile_source.mvmdl");
    ASSERT_EQ(MV_OSModelSave(model, path.c_str()), MV_OK);
    const std::vector<uint8_t> good = readBytes(path);
    MV_OSModelDelete(&model);
    // The corners 20 and 83 are both included, which gives 64 x 64 pixels, so this is 33 + 40 +
    // 4096 = 4169.
    const size_t dec = kImage + 40 + 64 * 64;  // the decimated image's record
    // Each row damages one thing in a good file. Rows that only cut the file write the flag value
    // 1 that is already there, so the shorter length is their sole change.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        size_t cut = 0;  // keep only this many bytes when non-zero
    } cases[] = {
        {"flag 0", 0, 0},
        {"cut inside the model record", 0, 1, 20},
        {"flag alone", 0, 1, 1},
        {"cut inside the pixels", 0, 1, kImage + 40 + 100},
        {"scale 0", kScale, 0},
        {"score 101", kScore, 101},
        {"negative plane", kPlane, -1},
        {"no image", 1, 0},
        {"image without pixels", kImage, 0},
        {"three planes", kImage + 12, 3},
        {"xInc 2", kImage + 16, 2},
        {"unpadded yInc", kImage + 20, 63},
        {"planeInc 1", kImage + 24, 1},
        {"bufferSize beyond the file", kImage + 28, 0x7FFFFFF0},
        {"negative width", kImage + 4, -64},
        {"parent set", kImage + 36, 0x1000},
        {"decimated bufferSize beyond the file", dec + 28, 1 << 30},
        {"decimated three planes", dec + 12, 3},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // The flag is a single byte; a four-byte write at 0 would also spoil the start of the
        // model record.
        if (c.at == 0)
            bytes[0] = static_cast<uint8_t>(c.value);
        else
            putI32(bytes, c.at, c.value);
        if (c.cut != 0) bytes.resize(c.cut);
        // The address of the buffer serves as a marker that is only compared. Being non-null, it
        // also reveals a decoder that clears the variable on failure.
        SearchModel* untouched = reinterpret_cast<SearchModel*>(&bytes);
        EXPECT_EQ(mv::decodeModelFile(bytes.data(), bytes.size(), &untouched), MV_ERR_OTHER) << c.what;
        EXPECT_EQ(untouched, reinterpret_cast<SearchModel*>(&bytes)) << c.what;
        // The same block inside a list file.
        ModelList* list = reinterpret_cast<ModelList*>(&bytes);
        // A flag byte alone is rejected as a model but valid as an empty list, so that row is left
        // out here.
        if (c.cut != 1) {
            EXPECT_EQ(mv::decodeModelListFile(bytes.data(), bytes.size(), &list), MV_ERR_OTHER) << c.what;
        }
    }
    // A model file must end exactly after its last pixel, so a single extra byte is enough to
    // refuse it.
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    SearchModel* m = nullptr;
    EXPECT_EQ(mv::decodeModelFile(trailing.data(), trailing.size(), &m), MV_ERR_OTHER);
    // A list whose last block is cut short is a truncated file, not a shorter list.
    std::vector<uint8_t> two = good;
    // Blocks in a list follow one shared flag byte, so the copy starts at 1. The 59 bytes added
    // hold the whole 32-byte model record and 27 of the 40 bytes of its image record.
    two.insert(two.end(), good.begin() + 1, good.begin() + 60);
    ModelList* list = nullptr;
    EXPECT_EQ(mv::decodeModelListFile(two.data(), two.size(), &list), MV_ERR_OTHER);
    // The first block decodes completely, yet no partial list may be handed out when the second
    // one fails.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(MV_OSModelLoad(&m, outputPath("does_not_exist.mvmdl").c_str()), MV_ERR_OTHER);
    EXPECT_EQ(MV_OSModelLoad(&m, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_OSModelLoad(nullptr, path.c_str()), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_OSModelSave(m, "/nonexistent-folder/x.mvmdl"), MV_ERR_PARAMETERS);
}

}  // namespace
