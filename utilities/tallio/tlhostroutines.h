// tlhostroutines - the unit the scripts' compiler asks for: the four host
// routines declared to it under "SYSTEM".
#ifndef TALLIO_TLHOSTROUTINES_H
#define TALLIO_TLHOSTROUTINES_H

#include <string_view>

namespace tallio {

// The engine's "uses" handler: for "SYSTEM" declares the four host routines
// on the compiler `SENDER` and answers true; any other unit is unknown.
bool COMPILERONUSES(void* SENDER, std::string_view NAME);

}  // namespace tallio

#endif
