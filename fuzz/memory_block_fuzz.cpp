// memory_block_fuzz.cpp: hostile memory blocks through the three readers. The
// input is the whole block; a reader may rely on the block holding the 40-byte
// header and the N pixel bytes the header names, and on nothing else.
#include "morvane.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 40) return 0;
    int32_t bufferSize = 0;
    std::memcpy(&bufferSize, data + 28, 4);
    if (bufferSize >= 0 && static_cast<size_t>(bufferSize) > size - 40) return 0;
    std::vector<uint8_t> block(data, data + size);

    MVImage* image = nullptr;
    if (MV_DuplicateImageFromMemory(&image, block.data()) == MV_OK) {
        MVImage* copy = nullptr;
        MV_CreateCopyImage(image, &copy);
        MV_DeleteImage(&copy);
        // Sub-images of the block's image, written as blocks of their own and
        // read back.
        MVImage* subs[2] = {nullptr, nullptr};
        MV_CreateMapImage(image, &subs[0], image->width / 3, image->height / 3, image->width - 1,
                          image->height - 1);
        MV_GetPlaneImage(image, &subs[1], image->planes - 1);
        for (MVImage*& sub : subs) {
            int32_t subSize = 0;
            // A sub-image's block counts its parent's line step times the
            // height, which a one-line header can make huge: skip those.
            if (sub != nullptr && MV_ImageSizeInMemory(sub, &subSize) == MV_OK && subSize <= (1 << 20)) {
                std::vector<uint8_t> subBlock(static_cast<size_t>(subSize));
                MV_ImageToMemory(sub, subBlock.data());
                MVImage* back = nullptr;
                MV_DuplicateImageFromMemory(&back, subBlock.data());
                MV_DeleteImage(&back);
            }
            MV_DeleteImage(&sub);
        }
    }
    MV_DeleteImage(&image);
    if (MV_WrapImageFromMemory(&image, block.data()) == MV_OK) {
        MV_SetImageArea(image, 0, 0, 0, 0, 0x123456);
        int32_t blockSize = 0;
        if (MV_ImageSizeInMemory(image, &blockSize) == MV_OK) {
            std::vector<uint8_t> out(static_cast<size_t>(blockSize));
            MV_ImageToMemory(image, out.data());
        }
    }
    MV_DeleteImage(&image);
    MV_CopyImageFromMemory(&image, block.data());
    MV_DeleteImage(&image);
    return 0;
}
