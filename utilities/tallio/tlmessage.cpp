/*
 * Appends the line break first, so one fwrite carries the whole message.
 */
#include "tlmessage.h"

#include <cstdio>
#include <string>

namespace tallio {

void WRITEMESSAGE(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace tallio
