// libFuzzer target: AI_AnalyseStart on arbitrary text, with the caller's arrays and output
// buffer sized exactly as the interface asks (one item and field record per input
// character, one length byte plus three output bytes per character), each a heap block of
// its own so that the sanitizer sees any overrun.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "elemval.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  const std::size_t length = std::strlen(text.c_str());  // AI_AnalyseStart stops at a NUL
  const std::size_t records = length == 0 ? 1 : length;
  auto data = std::make_unique<char[]>(length + 1);
  std::memcpy(data.get(), text.c_str(), length + 1);
  auto items = std::make_unique<AI_ITEM[]>(records);
  auto fields = std::make_unique<AI_FIELDS[]>(records);
  auto out = std::make_unique<unsigned char[]>(1 + 3 * length);
  for (std::size_t i = 0; i < records; ++i) fields[i] = AI_FIELDS{};

  const int32_t count = AI_AnalyseStart(data.get(), items.get(), fields.get(), out.get(), 0);
  if (count < 0 || static_cast<std::size_t>(count) > length) std::abort();
  if (length > 0 && out[0] > 3 * length) std::abort();
  for (int32_t i = 0; i < count; ++i) {
    if (items[i].input_end > static_cast<int32_t>(length)) std::abort();
    (void)AI_GetString(AI_GetErrMsgID(items[i].flags));
  }
  for (std::size_t i = 0; i < records; ++i) std::free(fields[i].subfields);
  return 0;
}
