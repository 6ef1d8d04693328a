// The EAN/UPC symbology descriptor.
#include "symbologies/ean/ean.h"

#include "base/config.h"
#include "symbologies/check_chars.h"

namespace gradex {

int32_t ean_init() { return 0; }

void ean_exit() {}

const SYMBDESC_T& ean_descriptor() {
  static const SYMBDESC_T desc = {kSymbologySectionNames[EAN],
                                  ean_analyse_chars,
                                  ean_init,
                                  ean_exit,
                                  ean_test_start,
                                  ean_read,
                                  ean_validate,
                                  ean_build_text,
                                  ean_char_modules,
                                  {check_method(EAN, 0), check_method(EAN, 1)},
                                  nullptr};
  return desc;
}

}  // namespace gradex
