/*
 * Passes or fails the quiet zone after a read's last character: timed-out elements pass, mode 1
 * also compares two preceding elements, then `too_small` decides.
 */
#include "symbologies/decoder_rules.h"

#include "base/settings.h"

namespace gradex {

bool trailing_zone_passes(const ElementRing& ring, int32_t q, uint32_t h, int32_t struc,
                          bool (*too_small)(uint32_t q, uint32_t w, int32_t mode)) {
  const uint16_t qw = element_width(ring, q);
  if (qw >= general().timeout) return true;
  // Bits 4-5 of STRUC: struc 0x10 gives mode 1, 0x30 gives mode 3.
  const int32_t mode = (struc >> 4) & 3;
  if (mode == 1 && ring_width_sum(ring, q - 2, 2) > qw) return false;
  return !too_small(qw, h, mode);
}

}  // namespace gradex
