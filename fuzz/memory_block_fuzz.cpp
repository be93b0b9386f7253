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
