#include "tlscripthook.h"

#ifdef TALLIO_HAVE_SCRIPT_HOST
#include "tlscript.h"
#else
#include "tloutput.h"
#endif

namespace tallio {

#ifdef TALLIO_HAVE_SCRIPT_HOST
void SETUPSCRIPTS(const TRegionalSettings& REGIONAL) { SETSCRIPTREGIONAL(REGIONAL); }
void BINDSCRIPTTAGS(TTagResultArray& TR) { INITSCRIPT(&TR); }
std::string RUNSCRIPT(const std::string& SCRIPT, std::string_view EOL) {
  return EXECSCRIPT(SCRIPT, std::string(EOL));
}
#else
void SETUPSCRIPTS(const TRegionalSettings&) {}
void BINDSCRIPTTAGS(TTagResultArray&) {}
std::string RUNSCRIPT(const std::string&, std::string_view) {
  WRITEMESSAGE("Error executing script: this tallio was built without the script host at 0");
  return std::string();
}
#endif

}  // namespace tallio
