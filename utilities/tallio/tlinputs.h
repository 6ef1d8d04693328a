// The files a run reads, gathered before anything is written: the scan
// files in the order they are reported on (folders walked at once), and
// every input by its identity, so that no output, log or per-scan report
// can be written over one of them.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tallio {

// One step of a run: a scan file to report on, or a folder whose walk
// begins (named in verbose mode).
struct TScanStep {
  std::string PATH;
  bool FOLDER = false;
};

// The scan files of `arguments` (command-line operands or input-list lines,
// each as given), in the order they are processed: a folder becomes a
// folder step followed by its files sorted bytewise, and its sub-folders
// too with `recurse`.  Folders are entered only as themselves, never through
// a link, and only regular files (or links to them) are taken from a walk.
std::vector<TScanStep> PLANSCANS(const std::vector<std::string>& arguments, bool recurse);

// The files a run reads, by device and inode (links followed).
class TRunInputs {
 public:
  // Registers the file `path` names as `what` ("the template file", ...);
  // a path that names nothing is left out, and a file already registered
  // keeps its first description.
  void add(const std::string& path, const std::string& what);
  // The description of the input that `path` names; null when it names none.
  const std::string* find(const std::string& path) const;

 private:
  std::map<std::pair<dev_t, ino_t>, std::string> inputs_;
};

}  // namespace tallio
