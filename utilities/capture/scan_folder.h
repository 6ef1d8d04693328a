// The folder snapcap saves its scan file in: $TMPDIR when set; else the user's
// own runtime folder $XDG_RUNTIME_DIR; else a folder /tmp/snapcap-UID of the
// user's own that no one else may enter, made when missing.  The folder is
// checked before the reader is started, so that a capture is never made that
// cannot be saved.  A shared sticky folder (such as /tmp) is never used
// itself: a snapcap.scn that another user saved there first could not be
// replaced, so the file goes into the user's private folder snapcap-UID in it.
#pragma once

#include <sys/types.h>

#include <string>

namespace snapcap {

// The folder, trimmed of white space and control characters at both ends;
// empty when there is none, with `error` saying why (or empty when $TMPDIR
// holds nothing but blanks).
std::string scan_folder(std::string& error);

// The folder to save in for user `uid` when `path` is the temporary folder:
// `path` itself when it is a folder of the user's own that the user may write
// in; in a sticky folder that others may write in, the private folder
// snapcap-UID in it.  Empty with `error` set otherwise.
std::string checked_folder(const std::string& path, uid_t uid, std::string& error);

// The private folder `path` of user `uid`, made with mode 0700 when missing;
// empty with `error` set when it cannot be made, or is not a folder (a link
// is not followed) that `uid` owns, may write in and no one else may enter.
std::string private_folder(const std::string& path, uid_t uid, std::string& error);

}  // namespace snapcap
