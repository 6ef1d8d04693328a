/*
 * Maps decoder error codes to a fixed message and an ERRMASK bit through one constant table. Both
 * lookups share one linear search that stops at the (1, "Unknown") marker, so the table's order is
 * the search order.
 */
#include "base/error_codes.h"

#include "gradex.h"

namespace gradex {

namespace {

struct ErrorEntry {
  int32_t code;
  const char* message;  // null: the code has no text of its own
  uint32_t mask;
};

// Ordered list ending with the marker (1, "Unknown").
constexpr ErrorEntry kErrors[] = {
    {0, "No error", ERRMASK_OK},
    {EPARITY, "Incorrect parity in EAN/UPC", ERRMASK_EPARITY},
    {ENDIGIT, "Not an allowed character/digit", ERRMASK_ENDIGIT},
    {EUADDON, "Unexpected EAN/UPC addon", ERRMASK_EUADDON},
    {EADDLEN, "EAN/UPC addon of incorrect length", ERRMASK_EADDLEN},
    {ENOCHARS, "No data characters in the code", ERRMASK_ENOCHARS},
    {EBADCHAR, "Bad character in the code", ERRMASK_EBADCHAR},
    {ESTART, "No start character", ERRMASK_ESTART},
    {ESTOP, "No stop character", ERRMASK_ESTOP},
    {EBADSTART, "Bad or incorrect start character", ERRMASK_BADSTART},
    {EBADCENTRE, "Bad or incorrect centre guard character", ERRMASK_EBADCENTRE},
    {EBADSTOP, "Bad or incorrect stop  character", ERRMASK_EBADSTOP},
    {EADDELIM, "Addon error", ERRMASK_EADDELIM},
    {EUSS, "Unexpected start or stop character", ERRMASK_EUSS},
    {ESTRUCT, "Invalidly structured barcode", ERRMASK_ESTRUCT},
    {ENOCODE, "Empty barcode", ERRMASK_ENOCODE},
    {EDECFAIL, "Decode failed", ERRMASK_EDECFAIL},
    {ETOOSHORT, "Code shorter than minimum allowed length", ERRMASK_ETOOSHORT},
    {ESUBOPTIMALPACK, nullptr, ERRMASK_ESUBOPTIMALPACK},
    {1, "Unknown", ERRMASK_UNKNOWN},
};

// Stops at the marker before comparing it, so a lookup of code 1 finds nothing and gets the same
// fallbacks as an unlisted code; the first entry with a matching code wins.
const ErrorEntry* find(int32_t code) {
  for (const ErrorEntry& e : kErrors) {
    if (e.code == 1) break;
    if (e.code == code) return &e;
  }
  return nullptr;
}

}  // namespace

// ESUBOPTIMALPACK has a null message, so it answers "Unknown" like an unlisted code, while
// error_mask still gives its own bit.
const char* error_message(int32_t code) {
  const ErrorEntry* e = find(code);
  return (e && e->message) ? e->message : "Unknown";
}

// Code 0 finds the first entry and gives ERRMASK_OK; unlisted codes and code 1 give
// ERRMASK_UNKNOWN.
uint32_t error_mask(int32_t code) {
  const ErrorEntry* e = find(code);
  return e ? e->mask : ERRMASK_UNKNOWN;
}

}  // namespace gradex
