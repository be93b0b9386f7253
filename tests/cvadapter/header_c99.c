/* The adapter's header compiles on its own as strict C99. */
#include "morvanecv.h"

int header_check(void) { return MVCV_ERR_ACCESS; }
