// The template's door to the script host: binds a scan file's tag table
// for the scripts and runs script text.  Builds without the script host
// too; scripts then fail with a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tlscriptrun.h"
#include "tltypes.h"

namespace tallio {

// Scripts convert numbers and dates with the reports' regional settings.
void SETUPSCRIPTS(const TRegionalSettings& REGIONAL);
void BINDSCRIPTTAGS(TTagResultArray& TR);
// Scripts see no table (their tags are missing, their adds dropped).
void UNBINDSCRIPTTAGS();

// Binds a table for as long as it lives.
class TScriptTagsBinding {
 public:
  explicit TScriptTagsBinding(TTagResultArray& TR) { BINDSCRIPTTAGS(TR); }
  ~TScriptTagsBinding() { UNBINDSCRIPTTAGS(); }
  TScriptTagsBinding(const TScriptTagsBinding&) = delete;
  TScriptTagsBinding& operator=(const TScriptTagsBinding&) = delete;
};

// Runs the script with its output and added tags bounded by `ROOM` bytes.
TScriptRun RUNSCRIPT(const std::string& SCRIPT, std::string_view EOL, const TReportRoom& ROOM);

}  // namespace tallio
