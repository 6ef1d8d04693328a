// The template's door to the script host: binds a scan file's tag table
// for the scripts and runs script text.  Builds without the script host
// too; scripts then fail with a message.
#pragma once

#include <string>
#include <string_view>

#include "tltypes.h"

namespace tallio {

// Scripts convert numbers and dates with the reports' regional settings.
void SETUPSCRIPTS(const TRegionalSettings& REGIONAL);
void BINDSCRIPTTAGS(TTagResultArray& TR);
std::string RUNSCRIPT(const std::string& SCRIPT, std::string_view EOL);

}  // namespace tallio
