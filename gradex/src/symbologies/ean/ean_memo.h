// What the EAN/UPC decoder keeps of its work on a sweep's element ring.
#pragma once

namespace gradex {

// Nothing: the start tests work out the digits they ask about four at a
// time, from the widths in place, for less than looking each one up in a
// memo cost them.
struct EanMemo {};

}  // namespace gradex
