/*
 * Forwards the template's script calls to the script host when TALLIO_HAVE_SCRIPT_HOST is defined;
 * otherwise setup and binding do nothing and each script run writes one failure message and
 * returns an empty TScriptRun.
 */
#include "tlscripthook.h"

#ifdef TALLIO_HAVE_SCRIPT_HOST
#include "tlscript.h"
#else
#include "tlmessage.h"
#endif

namespace tallio {

#ifdef TALLIO_HAVE_SCRIPT_HOST
void SETUPSCRIPTS(const TRegionalSettings& REGIONAL) { SETSCRIPTREGIONAL(REGIONAL); }
void BINDSCRIPTTAGS(TTagResultArray& TR) { INITSCRIPT(&TR); }
void UNBINDSCRIPTTAGS() { INITSCRIPT(nullptr); }
TScriptRun RUNSCRIPT(const std::string& SCRIPT, std::string_view EOL, const TReportRoom& ROOM) {
  return EXECSCRIPTWITHIN(SCRIPT, std::string(EOL), ROOM);
}
#else
void SETUPSCRIPTS(const TRegionalSettings&) {}
void BINDSCRIPTTAGS(TTagResultArray&) {}
void UNBINDSCRIPTTAGS() {}
TScriptRun RUNSCRIPT(const std::string&, std::string_view, const TReportRoom&) {
  // Ends in " at 0" to keep the form of the host's run-failure line.
  WRITEMESSAGE("Error executing script: this tallio was built without the script host at 0");
  return {};
}
#endif

}  // namespace tallio
