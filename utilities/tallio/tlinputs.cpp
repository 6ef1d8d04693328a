#include "tlinputs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "tlpaths.h"

namespace tallio {

namespace {

// The entries of a folder, sorted bytewise; "." and ".." left out.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

enum class EntryKind { kFolder, kFile, kOther };

// Folders are walked only as themselves, never through a link; files are
// regular files or links to them.  Anything else (a FIFO, a device, a
// broken link) is never opened, so it cannot hold the run up.
EntryKind entry_kind(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return EntryKind::kOther;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return EntryKind::kOther;
  return S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

void walk_folder(std::string folder, bool recurse, std::vector<TScanStep>& steps) {
  if (folder.back() != '/') folder += '/';
  steps.push_back({folder, true});
  for (const std::string& name : folder_entries(folder)) {
    const std::string path = folder + name;
    const EntryKind kind = entry_kind(path);
    if (kind == EntryKind::kFile) steps.push_back({path, false});
    if (kind == EntryKind::kFolder && recurse) walk_folder(path, recurse, steps);
  }
}

bool identity_of(const std::string& path, TFileId& id) {
  struct stat st{};
  if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
    return false;
  id = FILEIDOF(st);
  return true;
}

}  // namespace

std::vector<TScanStep> PLANSCANS(const std::vector<std::string>& arguments, bool recurse) {
  std::vector<TScanStep> steps;
  for (const std::string& arg : arguments) {
    // A name holding a NUL byte (from an input list) names no file: cut at
    // the NUL it would name another one.
    if (arg.find('\0') == std::string::npos && ISFOLDER(arg))
      walk_folder(arg, recurse, steps);
    else
      steps.push_back({arg, false});
  }
  return steps;
}

TFileId FILEIDOF(const struct stat& st) { return {st.st_dev, st.st_ino}; }

void TFileRegistry::add(const std::string& path, const std::string& what) {
  TFileId id;
  if (identity_of(path, id)) add(id, what);
}

void TFileRegistry::add(TFileId id, const std::string& what) { files_.emplace(id, what); }

const std::string* TFileRegistry::find(const std::string& path) const {
  TFileId id;
  return identity_of(path, id) ? find(id) : nullptr;
}

const std::string* TFileRegistry::find(TFileId id) const {
  const auto it = files_.find(id);
  return it == files_.end() ? nullptr : &it->second;
}

const std::string* TFileRegistry::find_fd(int fd) const {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return find(FILEIDOF(st));
}

}  // namespace tallio
