// split_kernels.h: splitting lines of interleaved three-byte pixels into three
// planes, portable and with SSSE3, chosen once at run time.
#pragma once

#include <cstdint>

namespace mvcv {

using SplitLine = void (*)(const uint8_t* in, uint8_t* a, uint8_t* b, uint8_t* c, int32_t n);

void splitLinePortable(const uint8_t* in, uint8_t* a, uint8_t* b, uint8_t* c, int32_t n);
void splitLineSsse3(const uint8_t* in, uint8_t* a, uint8_t* b, uint8_t* c, int32_t n);
// The fastest kernel this processor runs.
SplitLine splitLine();

}  // namespace mvcv
