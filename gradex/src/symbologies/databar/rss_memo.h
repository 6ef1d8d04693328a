// What the Rss decoder keeps of its work on a sweep's element ring.
#pragma once

namespace gradex {

struct RssMemo {};

}  // namespace gradex
