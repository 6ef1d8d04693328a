// The files a run reads, gathered before anything is written: the scan
// files in the order they are reported on (folders walked at once), and
// every input by its identity, so that no output, log or per-scan report
// can be written over one of them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <compare>

#include <map>
#include <string>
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

// A file by what it is: device and inode.
struct TFileId {
  dev_t DEV = 0;
  ino_t INO = 0;
  auto operator<=>(const TFileId&) const = default;
};
TFileId FILEIDOF(const struct stat& st);

// Files of a run by their identity, each with its description in messages
// ("the template file", ...): what the run reads, or what it writes.
class TFileRegistry {
 public:
  // Registers the file `path` names (links followed); a path that names
  // nothing is left out, and a file already registered keeps its first
  // description.
  void add(const std::string& path, const std::string& what);
  void add(TFileId id, const std::string& what);
  // The description of the file that `path` names (or `id` is, or the
  // descriptor `fd` is open on); null when it is none of them.
  const std::string* find(const std::string& path) const;
  const std::string* find(TFileId id) const;
  const std::string* find_fd(int fd) const;

 private:
  std::map<TFileId, std::string> files_;
};

}  // namespace tallio
