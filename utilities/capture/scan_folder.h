// The folder snapcap saves its scan file in: $TMPDIR when set; else the user's
// own runtime folder $XDG_RUNTIME_DIR; else a folder /tmp/snapcap-UID of the
// user's own that no one else may enter, made when missing.  The shared /tmp
// itself is never used: in a sticky folder, a snapcap.scn that another user
// saved first could not be replaced.
#pragma once

#include <sys/types.h>

#include <string>

namespace snapcap {

// The folder, trimmed of white space and control characters at both ends;
// empty when there is none, with `error` saying why (or empty when $TMPDIR
// holds nothing but blanks).
std::string scan_folder(std::string& error);

// The private folder `path` of user `uid`, made with mode 0700 when missing;
// empty with `error` set when it cannot be made, or is not a folder (a link
// is not followed) that `uid` owns and that no one else may enter.
std::string private_folder(const std::string& path, uid_t uid, std::string& error);

}  // namespace snapcap
