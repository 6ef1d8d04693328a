// snapcap: captures one verification from the reader, saves it as
// "snapcap.scn" in the user's temporary folder (scan_folder.h) and has it
// opened.
//
// Exit codes: 0 done; 1 initialisation failed; 2 no temporary folder, or none
// the scan file can be saved in (checked before the reader is activated); 3
// the scan file could not be opened; 4 the capture failed.  The opener is
// xdg-open, or the program named by $SNAPCAP_OPEN; it gets the file's path as
// its one argument and succeeds with exit status 0.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "scan_folder.h"
#include "vfinterface.h"

namespace {

std::string opener() {
  const char* o = std::getenv("SNAPCAP_OPEN");
  return o != nullptr && *o != '\0' ? o : "xdg-open";
}

}  // namespace

int main() {
  snapcap::TVerifier verifier = snapcap::TVerifier::Create(true);
  // The folder is checked before the reader is activated: a capture that
  // could not be saved would only waste the user's scans.
  std::string refusal;
  const std::string temp = snapcap::scan_folder(refusal);
  if (temp.empty()) {
    if (!refusal.empty()) std::fprintf(stderr, "%s\n", refusal.c_str());
    return 2;
  }
  if (!verifier.Initialise()) {
    std::fprintf(stderr, "%s\n", verifier.Status.c_str());
    return 1;
  }
  std::printf("Ready to scan...\n");
  std::fflush(stdout);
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
