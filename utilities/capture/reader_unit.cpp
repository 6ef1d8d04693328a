/*
 * Both helpers refill the shared READERINFO buffer; only SERIALNUMBER checks what reader_info
 * answers.
 */
#include "reader_unit.h"

namespace snapcap {

TNEWREADERINFO READERINFO{};

uint16_t SERIALNUMBER() { return reader_info(&READERINFO) == 0 ? READERINFO.SERIALNUMBER : 0; }

TNEWREADERINFO GETINFO() {
  reader_info(&READERINFO);
  return READERINFO;
}

}  // namespace snapcap
