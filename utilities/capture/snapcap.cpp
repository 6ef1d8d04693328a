// snapcap: captures one verification from the reader, saves it as
// "snapcap.scn" in the temporary folder and has it opened.
//
// Exit codes: 0 done; 1 initialisation failed; 2 no temporary folder; 3 the
// scan file could not be opened; 4 the capture failed.  The opener is
// xdg-open, or the program named by $SNAPCAP_OPEN; it gets the file's path as
// its one argument and succeeds with exit status 0.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "vfinterface.h"

namespace {

// Trims white space and control characters from both ends.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string opener() {
  const char* o = std::getenv("SNAPCAP_OPEN");
  return o != nullptr && *o != '\0' ? o : "xdg-open";
}

}  // namespace

int main() {
  snapcap::TVerifier verifier = snapcap::TVerifier::Create(true);
  if (!verifier.Initialise()) {
    std::fprintf(stderr, "%s\n", verifier.Status.c_str());
    return 1;
  }
  std::printf("Ready to scan...\n");
  std::fflush(stdout);
  const std::string temp = trim(platform::temp_dir());
  if (temp.empty()) {
    verifier.Stop();
    return 2;
  }
  const std::string path = platform::join_path(temp, "snapcap.scn");
  const bool captured = verifier.Scan(path);
  verifier.Stop();
  if (!captured) {
    std::fprintf(stderr, "%s\n", verifier.Status.c_str());
    return 4;
  }
  std::printf("Launching Verifier: %s\n", path.c_str());
  std::fflush(stdout);
  if (platform::run_program({opener(), path}) != 0) return 3;
  std::printf("Done!\n");
  return 0;
}
