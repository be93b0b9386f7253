/* header_c99.c: the public header compiles as strict C99 on its own. */
#include "morvane.h"

int32_t headerCompiles(MVImage *image) { return MV_IsMVImage(image); }
