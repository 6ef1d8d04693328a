// tlmessage - the one writer of tallio's messages on standard error.
#ifndef TALLIO_TLMESSAGE_H
#define TALLIO_TLMESSAGE_H

#include <string_view>

namespace tallio {

// Writes one message (one or more lines) and a line break on standard error
// at once.
void WRITEMESSAGE(std::string_view line);

}  // namespace tallio

#endif
