// What the Ean decoder keeps of its work on a sweep's element ring.
#pragma once

namespace gradex {

struct EanMemo {};

}  // namespace gradex
