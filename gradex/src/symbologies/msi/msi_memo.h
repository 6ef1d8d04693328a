// What the Msi decoder keeps of its work on a sweep's element ring.
#pragma once

namespace gradex {

struct MsiMemo {};

}  // namespace gradex
