// model_files.cpp: reading and writing search models (.mvmdl) and model
// lists (.mvml), and their exports.
#include "search/model_files.h"

#include "frame/byte_reader.h"
#include "frame/live_records.h"
#include "io/image_files.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace mv {
namespace {

// Turns search models and model lists into bytes and back, and moves those bytes to and from
// files. Saving checks the models, encodes all blocks in memory and only then opens the file;
// loading reads the whole file and decodes it through a bounds-checked reader with a running
// position. The encode and decode functions mirror each other field by field, so a change to one
// needs the same change in the other. A first byte of 1 marks a finished file.
constexpr size_t kModelRecord = 32;
constexpr size_t kImageRecord = 40;

void putI32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    putU32le(b, static_cast<uint32_t>(v));
    out.insert(out.end(), b, b + 4);
}

// An image record and its pixel rows. A file holds only one-plane images in the
// library's layout; an empty record is written as zeros.
void encodeImage(const MVImage* image, std::vector<uint8_t>& out) {
    // Must come before the layout step, since an empty record has no rows to read; the zeros
    // decode as an absent image.
    if (image->data == nullptr) {
        out.insert(out.end(), kImageRecord, 0);
        return;
    }
    // The layout is computed afresh because the source may use other increments; only the pixels
    // are taken from it.
    int32_t yInc = 0, size = 0;
    libraryLayout(image->width, image->height, 1, yInc, size);
    for (int32_t v : {1, image->width, image->height, 1, 1, yInc, -1, size,
                      static_cast<int32_t>(image->flags & MV_FLAG_OWNED), 0})
        putI32(out, v);
    const PlaneView v = planeView(image, 0);
    for (int32_t y = 0; y < image->height; ++y) {
        const size_t start = out.size();
        // The row grows by its full yInc with zeros, so padding bytes after the last pixel have a
        // fixed value.
        out.resize(start + static_cast<size_t>(yInc), 0);
        for (int32_t x = 0; x < image->width; ++x) out[start + static_cast<size_t>(x)] = *v.at(x, y);
    }
}

struct RecordDeleter {
    void operator()(MVImage* image) const {
        deallocateImage(image);
        delete image;
    }
};
using RecordOwner = std::unique_ptr<MVImage, RecordDeleter>;

// Reads an image record at `at`; false for anything but a one-plane image in
// the library's layout with its buffer inside the bytes, or an empty record.
bool decodeImage(const ByteReader& r, size_t& at, bool needPixels, RecordOwner& out) {
    int32_t f[10];
    for (int k = 0; k < 10; ++k)
        if (!r.i32le(at + 4 * static_cast<size_t>(k), f[k])) return false;
    at += kImageRecord;
    const int32_t present = f[0], width = f[1], height = f[2], planes = f[3], xInc = f[4], yInc = f[5],
                  planeInc = f[6], bufferSize = f[7], flags = f[8], parent = f[9];
    out.reset(new MVImage{});
    // Only the two lowest flag bits may be set, and the parent field must be the 0 that
    // encodeImage writes.
    if (parent != 0 || (flags & ~3) != 0) return false;
    // An absent image passes only where the caller can do without pixels; `out` then holds an
    // empty record, and `at` is already past the 40 bytes.
    if (present == 0) return !needPixels && bufferSize == 0;
    int32_t layoutYInc = 0, layoutSize = 0;
    // The stored increments and size must equal those computed from width and height. The order
    // matters: libraryLayout fills the values that the later comparisons use.
    if (planes != 1 || width < 1 || height < 1 || xInc != 1 || planeInc != -1 ||
        !libraryLayout(width, height, 1, layoutYInc, layoutSize) || yInc != layoutYInc ||
        bufferSize != layoutSize)
        return false;
    const uint8_t* pixels = r.span(at, static_cast<size_t>(bufferSize));
    if (pixels == nullptr) return false;  // checked before anything is allocated
    if (allocateImage(out.get(), width, height, 1) != MV_OK) return false;
    std::memcpy(out->data, pixels, static_cast<size_t>(bufferSize));
    at += static_cast<size_t>(bufferSize);
    return true;
}

// One model block at `at`; the model is live only on success.
bool decodeBlock(const ByteReader& r, size_t& at, bool registerImages, SearchModel*& model) {
    int32_t f[8];
    for (int k = 0; k < 8; ++k)
        if (!r.i32le(at + 4 * static_cast<size_t>(k), f[k])) return false;
    at += kModelRecord;
    const int32_t plane = f[2], scale = f[3], score = f[4];
    // Scale has no upper limit here; listSearch is what refuses values above 5.
    if (f[0] == 0 || plane < 0 || scale < 1 || score < 0 || score > 100) return false;
    // The owners free whatever was read when a later step returns false.
    RecordOwner image, decimated;
    if (!decodeImage(r, at, true, image)) return false;
    if (f[1] != 0 && !decodeImage(r, at, false, decimated)) return false;
    // An empty record takes the place of the missing one, so the model has a non-null
    // decimatedImage. Saving it again writes the presence field as 1 and a zero record, which
    // decodes just as well.
    if (f[1] == 0) decimated.reset(new MVImage{});
    // Made only after both images have been parsed, so a malformed block never leaves a model
    // behind.
    SearchModel* made = newModel();
    adoptModelImage(made, image.release(), registerImages);
    made->decimatedImage = decimated.release();
    made->plane = plane;
    made->scale = scale;
    made->score = score;
    made->identifier = f[5];
    made->originX = f[6];
    made->originY = f[7];
    model = made;
    return true;
}

// An empty file fails at the read, and an interrupted save fails because its first byte is still
// 0.
bool complete(const ByteReader& r) {
    uint8_t flag = 0;
    return r.u8(0, flag) && flag == 1;
}

// The result of fclose is lost here, so this serves the error paths; writeBlocks closes the file
// itself on success.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes flag 0, the blocks, then flag 1 over the first byte; a short write
// leaves the flag at 0.
int32_t writeBlocks(const char* path, const std::vector<uint8_t>& blocks) {
    // Opening truncates an existing file, so its former content is gone even if a later write
    // fails.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
    if (!file) return MV_ERR_OTHER;
    const uint8_t zero = 0, one = 1;
    if (std::fwrite(&zero, 1, 1, file.get()) != 1) return MV_ERR_OTHER;
    if (!blocks.empty() && std::fwrite(blocks.data(), 1, blocks.size(), file.get()) != blocks.size())
        return MV_ERR_OTHER;
    // The flush brings errors in writing the blocks to light before the flag is set to 1.
    if (std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return MV_ERR_OTHER;
    if (std::fwrite(&one, 1, 1, file.get()) != 1) return MV_ERR_OTHER;
    // release() keeps the deleter from closing the file twice, and a buffered write may fail only
    // at this point, so the result counts.
    if (std::fclose(file.release()) != 0) return MV_ERR_OTHER;
    return MV_OK;
}

int32_t saveModel(SearchModel* model, const char* path) {
    if (model == nullptr || path == nullptr) return MV_ERR_PARAMETERS;
    if (!usableModel(model)) return MV_ERR_INTERNAL;
    std::vector<uint8_t> blocks;
    encodeModelBlock(model, blocks);
    return writeBlocks(path, blocks);
}

// A null list is refused by checkList, although a file with the flag byte alone loads as an empty
// list. All entries are checked and encoded before the file is opened, so one dead model leaves an
// existing file untouched.
int32_t saveList(ModelList* list, const char* path) {
    if (path == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkList(list)) return rc;
    std::vector<uint8_t> blocks;
    for (ModelList* e = list; e != nullptr; e = e->next) {
        if (!liveModel(e->model, e->modelSerial) || !usableModel(e->model)) return MV_ERR_INTERNAL;
        encodeModelBlock(e->model, blocks);
    }
    return writeBlocks(path, blocks);
}

// The former value of *model is neither read nor freed; the caller must have released it.
int32_t loadModel(SearchModel** model, const char* path) {
    if (model == nullptr || path == nullptr) return MV_ERR_PARAMETERS;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return MV_ERR_OTHER;
    return decodeModelFile(bytes.data(), bytes.size(), model);
}

int32_t loadList(ModelList** list, const char* path) {
    if (list == nullptr || path == nullptr) return MV_ERR_PARAMETERS;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return MV_ERR_OTHER;
    return decodeModelListFile(bytes.data(), bytes.size(), list);
}

}  // namespace

void encodeModelBlock(const SearchModel* model, std::vector<uint8_t>& out) {
    const bool hasDecimated = model->decimatedImage != nullptr;
    for (int32_t v : {1, hasDecimated ? 1 : 0, model->plane, model->scale, model->score, model->identifier,
                      model->originX, model->originY})
        putI32(out, v);
    encodeImage(model->image, out);
    if (hasDecimated) encodeImage(model->decimatedImage, out);
}

int32_t decodeModelFile(const uint8_t* bytes, size_t size, SearchModel** model) {
    const ByteReader r(bytes, size);
    if (!complete(r)) return MV_ERR_OTHER;
    size_t at = 1;
    SearchModel* made = nullptr;
    if (!decodeBlock(r, at, false, made)) return MV_ERR_OTHER;
    // Bytes left after the first block make the file invalid, and the finished model has to be
    // freed because the caller never receives it.
    if (at != size) {
        freeModel(made);
        return MV_ERR_OTHER;
    }
    *model = made;
    return MV_OK;
}

int32_t decodeModelListFile(const uint8_t* bytes, size_t size, ModelList** list) {
    const ByteReader r(bytes, size);
    if (!complete(r)) return MV_ERR_OTHER;
    ModelList* head = nullptr;
    size_t at = 1;
    try {
        while (at < size) {
            SearchModel* made = nullptr;
            if (!decodeBlock(r, at, true, made)) {
                freeList(head, true);
                return MV_ERR_OTHER;
            }
            try {
                // Until this call succeeds the model belongs to no list. If it throws, the inner
                // handler frees the model and the outer one frees the list built so far.
                appendModel(head, made);
            } catch (...) {
                freeModel(made);
                throw;
            }
        }
    } catch (...) {
        freeList(head, true);
        throw;
    }
    *list = head;
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_OSModelSave(SearchModel* model, const char* fileName) {
    return guarded([&] { return saveModel(model, fileName); });
}

MV_API int32_t MV_OSModelLoad(SearchModel** model, const char* fileName) {
    return guarded([&] { return loadModel(model, fileName); });
}

MV_API int32_t MV_OSModelListSave(ModelList* list, const char* fileName) {
    return guarded([&] { return saveList(list, fileName); });
}

// The loaded models belong to the caller along with the list: deleting the list without its models
// leaves them allocated.
MV_API int32_t MV_OSModelListLoad(ModelList** list, const char* fileName) {
    return guarded([&] { return loadList(list, fileName); });
}

}  // extern "C"
