/* The reader header compiles as C, and its callback types fit the functions. */
#include "reader.h"

static int32_t on_reader(int32_t id, const char* port, const TNEWREADERINFO* info) {
  return id + (port != 0) + (info != 0);
}

int reader_c_header_ok(void) {
  READERENUM_T enumerate = on_reader;
  return enumerate != 0 && READER_EBUSY == -4 && sizeof(TNEWREADERINFO) == 301;
}
