/* The public header compiles as C; the records have their documented sizes. */
#include "gradex.h"

int gradex_c_header_sizes_ok(void) {
  return sizeof(TNEWREADERINFO) == 301 && sizeof(RAWARRAY) == 400 && sizeof(CODESTR) == 100;
}
