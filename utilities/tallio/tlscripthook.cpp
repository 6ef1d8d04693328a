#include "tlscripthook.h"

#ifdef TALLIO_HAVE_SCRIPT_HOST
#include "tlscript.h"
#else
#include <iostream>
#endif

namespace tallio {

#ifdef TALLIO_HAVE_SCRIPT_HOST
void BINDSCRIPTTAGS(TTagResultArray& TR) { INITSCRIPT(&TR); }
std::string RUNSCRIPT(const std::string& SCRIPT, std::string_view EOL) {
  return EXECSCRIPT(SCRIPT, std::string(EOL));
}
#else
void BINDSCRIPTTAGS(TTagResultArray&) {}
std::string RUNSCRIPT(const std::string&, std::string_view) {
  std::cerr << "Error executing script: this tallio was built without the script host at 0\n";
  return std::string();
}
#endif

}  // namespace tallio
