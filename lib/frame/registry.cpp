// registry.cpp: the process-wide image registry, the record allocator and the
// tie between a buffer and the sub-images that look into it.
#include "frame.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mv {
namespace {

// A hash set gives the same set of valid handles as a list, with constant-time
// lookup. Sub-image links are kept beside it; a link is only acted on while the
// child still names the parent, so stale links are harmless.
struct Registry {
    std::unordered_set<const MVImage*> images;
    // The handle of the last successful lookup: pixel loops ask about the same
    // image again and again. Cleared when that image is unregistered.
    const MVImage* lastFound = nullptr;
    std::unordered_map<const MVImage*, std::vector<MVImage*>> subImages;
    struct Watcher {
        void (*released)(void*);
        void* owner;
    };
    std::unordered_map<const MVImage*, Watcher> watchers;
};

Registry& registry() {
    static Registry* instance = new Registry;  // lives until unload, never destroyed
    return *instance;
}

// Runs and forgets the watcher of `image`, if any.
void tellWatcher(Registry& r, const MVImage* image) {
    if (r.watchers.empty()) return;
    auto watched = r.watchers.find(image);
    if (watched == r.watchers.end()) return;
    const Registry::Watcher w = watched->second;
    r.watchers.erase(watched);
    w.released(w.owner);
}

}  // namespace

bool IsRegisteredImage(const MVImage* image) {
    if (image == nullptr) return false;
    Registry& r = registry();
    if (image == r.lastFound) return true;
    if (r.images.count(image) == 0) return false;
    r.lastFound = image;
    return true;
}

void registerImage(MVImage* image) { registry().images.insert(image); }

size_t registeredImageCount() { return registry().images.size(); }

void unregisterImage(MVImage* image) {
    Registry& r = registry();
    tellWatcher(r, image);
    r.images.erase(image);
    if (r.lastFound == image) r.lastFound = nullptr;
    r.subImages.erase(image);
}

void linkSubImage(MVImage* parent, MVImage* sub) {
    std::vector<MVImage*>& children = registry().subImages[parent];
    // Drop links that no longer hold, so relinking the same variable stays bounded.
    std::erase_if(children, [&](MVImage* c) {
        return c == sub || !IsRegisteredImage(c) || c->parent != parent;
    });
    children.push_back(sub);
}

bool looksInto(const MVImage* image, const MVImage* ancestor) {
    // Parent links never form a cycle (a parent's release empties its
    // sub-images first); the hop bound only guards against a broken record.
    size_t hops = registry().images.size();
    for (const MVImage* p = image; p != nullptr; p = p->parent) {
        if (p == ancestor) return true;
        if (hops-- == 0 || !IsRegisteredImage(p->parent)) return false;
    }
    return false;
}

MVImage* createEmptyImage() {
    auto* image = new MVImage{};
    try {
        registerImage(image);
    } catch (...) {
        delete image;
        throw;
    }
    return image;
}

int32_t emptyOrCreate(MVImage** variable) {
    if (*variable == nullptr) {
        *variable = createEmptyImage();
        return MV_OK;
    }
    if (!IsRegisteredImage(*variable)) return MV_ERR_INTERNAL;
    deallocateImage(*variable);
    return MV_OK;
}

uint8_t* bufferStart(const MVImage* image) {
    if (image->data == nullptr) return nullptr;
    if (image->flags & MV_FLAG_PLANES_REVERSED)
        return image->data + static_cast<ptrdiff_t>(image->planes - 1) * image->planeInc;
    return image->data;
}

void watchImage(const MVImage* image, void (*released)(void* owner), void* owner) {
    registry().watchers[image] = {released, owner};
}

void unwatchImage(const MVImage* image) { registry().watchers.erase(image); }

void deallocateImage(MVImage* image) {
    Registry& r = registry();
    tellWatcher(r, image);
    auto it = r.subImages.find(image);
    if (it != r.subImages.end()) {
        std::vector<MVImage*> children = std::move(it->second);
        r.subImages.erase(it);
        for (MVImage* child : children)
            if (IsRegisteredImage(child) && child->parent == image) deallocateImage(child);
    }
    if (image->flags & MV_FLAG_OWNED) std::free(bufferStart(image));
    *image = MVImage{};
}

bool checkedMul(int64_t a, int64_t b, int32_t& out) {
    const int64_t product = a * b;  // callers pass 32-bit values, so this cannot overflow
    if (product > INT32_MAX || product < INT32_MIN) return false;
    out = static_cast<int32_t>(product);
    return true;
}

bool libraryLayout(int32_t width, int32_t height, int32_t planes, int32_t& yInc,
                   int32_t& bufferSize) {
    if (width < 0 || height < 0 || planes < 0) return false;
    const int64_t line = (static_cast<int64_t>(width) * planes + 3) / 4 * 4;
    if (line > INT32_MAX) return false;
    int32_t size = 0;
    if (!checkedMul(line, height, size)) return false;
    yInc = static_cast<int32_t>(line);
    bufferSize = size;
    return true;
}

int32_t allocateImage(MVImage* image, int32_t width, int32_t height, int32_t planes) {
    deallocateImage(image);
    int32_t yInc = 0, size = 0;
    if (!libraryLayout(width, height, planes, yInc, size)) return MV_ERR_DIMENSIONS;
    // malloc(0) may give none; one spare byte keeps an empty image "allocated".
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 1));
    if (buffer == nullptr) throw std::bad_alloc();
    image->width = width;
    image->height = height;
    image->planes = planes;
    image->xInc = planes;
    image->yInc = yInc;
    image->planeInc = -1;
    image->bufferSize = size;
    image->parent = nullptr;
    image->data = buffer;
    image->flags = MV_FLAG_OWNED;
    if (planes > 1) {
        image->flags |= MV_FLAG_PLANES_REVERSED;
        image->data = buffer + (planes - 1);
    }
    return MV_OK;
}

int32_t prepareDest(MVImage* dst, int32_t width, int32_t height, int32_t planes,
                    int32_t mismatch, bool matchPlanes) {
    if (dst->data == nullptr) return allocateImage(dst, width, height, planes);
    if (dst->width != width || dst->height != height || (matchPlanes && dst->planes != planes))
        return mismatch;
    return MV_OK;
}

}  // namespace mv
