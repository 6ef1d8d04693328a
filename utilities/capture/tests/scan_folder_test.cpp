// The folder the scan file is saved in: which variable wins, when the named
// folder is taken, refused or replaced by a private one in it, and when the
// private folder is made, taken or refused.
#include "scan_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "capture_test_support.h"

namespace snapcap {
namespace {

using testing::CaptureFolder;
using testing::EnvGuard;

// One private_folder case: plant sets up what stands at the path, and refusal, when not null, is
// the reason expected inside the error text.
struct PrivateCase {
  const char* name;
  void (*plant)(const std::string& path, const std::string& root);  // what stands at the path
  // An offset of 1 makes a folder this process made count as another user's, since its owner no
  // longer matches the number checked.
  uid_t uid_offset;  // the folder is checked for getuid() + this
  const char* refusal;  // the reason given; null: the folder is taken
};

void PrintTo(const PrivateCase& c, std::ostream* os) { *os << c.name; }

class PrivateFolderTest : public ::testing::TestWithParam<PrivateCase> {};

TEST_P(PrivateFolderTest, IsMadeTakenOrRefused) {
  const PrivateCase& c = GetParam();
  CaptureFolder folder;
  const std::string path = folder.root() + "/snapcap-user";
  c.plant(path, folder.root());
  // Preset so a refusal is seen to overwrite the error; on success it is only printed.
  std::string error = "before";
  const std::string got = private_folder(path, ::getuid() + c.uid_offset, error);
  if (c.refusal == nullptr) {
    EXPECT_EQ(got, path) << error;
    struct stat st {};
    // lstat, not stat, so the taken path must itself be a folder rather than a link to one, and
    // its mode must be exactly 0700 whether it was made or found.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  } else {
    EXPECT_EQ(got, "");
    EXPECT_EQ(error, "Cannot save the scan file in " + path + ": " + c.refusal + "!");
  }
}

// FolderOthersMayEnter calls chmod after mkdir because mkdir's mode is narrowed by the umask,
// while chmod sets 0711 exactly. A link is refused even though it points at a private folder of
// the same user.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolderTest,
    ::testing::Values(
        PrivateCase{"MissingIsMadePrivate", [](const std::string&, const std::string&) {}, 0,
                    nullptr},
        PrivateCase{"OwnPrivateFolderIsTaken",
                    [](const std::string& p, const std::string&) { ::mkdir(p.c_str(), 0700); }, 0,
                    nullptr},
        PrivateCase{"FolderOthersMayEnter",
                    [](const std::string& p, const std::string&) {
                      ::mkdir(p.c_str(), 0700);
                      ::chmod(p.c_str(), 0711);
                    },
                    0, "other users may enter it"},
        PrivateCase{"FolderOfAnotherUser",
                    [](const std::string& p, const std::string&) { ::mkdir(p.c_str(), 0700); }, 1,
                    "it belongs to another user"},
        PrivateCase{"LinkToAPrivateFolder",
                    [](const std::string& p, const std::string& root) {
                      ::mkdir((root + "/elsewhere").c_str(), 0700);
                      ::symlink((root + "/elsewhere").c_str(), p.c_str());
                    },
                    0, "it is a symbolic link"},
        PrivateCase{"PlainFile",
                    [](const std::string& p, const std::string&) { testing::write_file(p, "x"); },
                    0, "it is not a folder"}),
    [](const ::testing::TestParamInfo<PrivateCase>& i) { return std::string(i.param.name); });

// The parent folder does not exist, so making the private folder fails and the error carries the
// system's reason for that failure.
TEST(PrivateFolder, ThatCannotBeMadeIsRefused) {
  CaptureFolder folder;
  const std::string path = folder.root() + "/absent/snapcap-user";
  std::string error;
  EXPECT_EQ(private_folder(path, ::getuid(), error), "");
  EXPECT_EQ(error, "Cannot save the scan file in " + path +
                       ": it cannot be made (No such file or directory)!");
}

// One checked_folder case: taken is the suffix expected after the path on success, with UID
// standing for the checked user's number; refused_in is the suffix of the folder the error names.
struct CheckedCase {
  const char* name;
  // What stands at the path; `uid` is the user the folder is checked for.
  void (*plant)(const std::string& path, const std::string& root, uid_t uid);
  uid_t uid_offset;  // the folder is checked for getuid() + this
  // The folder saved in, after the path (UID for the user's number); null: refused.
  const char* taken;
  const char* refusal;  // the reason given, and the folder it is given for after the path
  const char* refused_in = "";
};

// Replaces only the first UID: for user 1000, /snapcap-UID becomes /snapcap-1000, and an empty
// string stays empty.
std::string with_uid(std::string s, uid_t uid) {
  if (const size_t at = s.find("UID"); at != std::string::npos)
    s.replace(at, 3, std::to_string(uid));
  return s;
}

void PrintTo(const CheckedCase& c, std::ostream* os) { *os << c.name; }

// For user 1000 this gives /snapcap-1000, the private folder name expected inside a shared folder.
std::string own_name(uid_t uid) { return "/snapcap-" + std::to_string(uid); }

class CheckedFolderTest : public ::testing::TestWithParam<CheckedCase> {};

TEST_P(CheckedFolderTest, IsTakenRefusedOrReplacedByAPrivateOne) {
  const CheckedCase& c = GetParam();
  CaptureFolder folder;
  const std::string path = folder.root() + "/temp";
  const uid_t uid = ::getuid() + c.uid_offset;
  c.plant(path, folder.root(), uid);
  std::string error = "before";
  const std::string got = checked_folder(path, uid, error);
  if (c.taken != nullptr) {
    EXPECT_EQ(got, path + with_uid(c.taken, uid)) << error;
    struct stat st {};
    // stat follows links, so a taken path that is a link to a folder passes here.
    ASSERT_EQ(::stat(got.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
  } else {
    EXPECT_EQ(got, "");
    EXPECT_EQ(error, "Cannot save the scan file in " + path + with_uid(c.refused_in, uid) + ": " +
                         c.refusal + "!");
  }
}

// Mode 0700 keeps the folder private to its maker; the umask can only narrow it.
void make_folder(const std::string& p, const std::string&, uid_t) { ::mkdir(p.c_str(), 0700); }
// A shared sticky folder as /tmp is: anyone may make files in it.
void make_shared(const std::string& p, const std::string&, uid_t) {
  ::mkdir(p.c_str(), 0700);
  ::chmod(p.c_str(), 01777);
}

// A link to the user's own folder is taken as the link's path, not its target. A shared sticky
// folder is not taken itself: a /snapcap-UID folder inside it is made or reused, and refused when
// it belongs to another user or is a link, with the error naming that inner folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedFolderTest,
    ::testing::Values(
        CheckedCase{"OwnFolderIsTaken", make_folder, 0, "", nullptr},
        CheckedCase{"LinkToOwnFolderIsFollowed",
                    [](const std::string& p, const std::string& root, uid_t uid) {
                      make_folder(root + "/real", root, uid);
                      ::symlink((root + "/real").c_str(), p.c_str());
                    },
                    0, "", nullptr},
        CheckedCase{"Missing", [](const std::string&, const std::string&, uid_t) {}, 0, nullptr,
                    "it does not exist"},
        CheckedCase{"PlainFile",
                    [](const std::string& p, const std::string&, uid_t) {
                      testing::write_file(p, "x");
                    },
                    0, nullptr, "it is not a folder"},
        CheckedCase{"FolderOfAnotherUser", make_folder, 1, nullptr, "it belongs to another user"},
        CheckedCase{"SharedStickyFolderGivesAPrivateOneInIt", make_shared, 0, "/snapcap-UID",
                    nullptr},
        CheckedCase{"SharedStickyFolderKeepsTheUsersOwnPrivateOne",
                    [](const std::string& p, const std::string& root, uid_t uid) {
                      make_shared(p, root, uid);
                      // Made before checked_folder runs, so the user's existing private folder is
                      // reused rather than made.
                      make_folder(p + own_name(uid), root, uid);
                    },
                    0, "/snapcap-UID", nullptr},
        CheckedCase{"SharedStickyFolderWithAnotherUsersPrivateFolderInTheWay",
                    [](const std::string& p, const std::string& root, uid_t uid) {
                      make_shared(p, root, uid);
                      // The case checks for getuid() + 1, so this folder counts as another user's.
                      make_folder(p + own_name(uid), root, uid);  // made by getuid()
                    },
                    1, nullptr, "it belongs to another user", "/snapcap-UID"},
        CheckedCase{"SharedStickyFolderWithALinkInTheWay",
                    [](const std::string& p, const std::string& root, uid_t uid) {
                      make_shared(p, root, uid);
                      make_folder(root + "/elsewhere", root, uid);
                      ::symlink((root + "/elsewhere").c_str(), (p + own_name(uid)).c_str());
                    },
                    0, nullptr, "it is a symbolic link", "/snapcap-UID"}),
    [](const ::testing::TestParamInfo<CheckedCase>& i) { return std::string(i.param.name); });

// $TMPDIR wins over $XDG_RUNTIME_DIR, both trimmed and checked; without
// either the private folder under /tmp.
TEST(ScanFolder, TakesTmpdirThenTheRuntimeFolderThenAPrivateOne) {
  EnvGuard tmpdir{"TMPDIR"}, runtime{"XDG_RUNTIME_DIR"};
  CaptureFolder folder;
  const std::string run = folder.root() + "/run";
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  std::string error;
  // The leading space and trailing tab are trimmed before the check, so folder.tmp() comes back.
  setenv("TMPDIR", (" " + folder.tmp() + "\t").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  EXPECT_EQ(scan_folder(error), folder.tmp()) << error;
  unsetenv("TMPDIR");
  // With TMPDIR unset, XDG_RUNTIME_DIR is used; run was made 0700 by this user, so it passes.
  EXPECT_EQ(scan_folder(error), run) << error;
  setenv("XDG_RUNTIME_DIR", (folder.root() + "/absent").c_str(), 1);
  // A runtime folder that is set but missing is refused; there is no fall back to /tmp.
  EXPECT_EQ(scan_folder(error), "");
  EXPECT_EQ(error, "Cannot save the scan file in " + folder.root() + "/absent: it does not exist!");
  // An empty XDG_RUNTIME_DIR leads to the user's private folder in the real /tmp and clears the
  // earlier error.
  setenv("XDG_RUNTIME_DIR", "", 1);
  const std::string own = "/tmp/snapcap-" + std::to_string(::getuid());
  EXPECT_EQ(scan_folder(error), own) << error;
  EXPECT_EQ(error, "");
  // With TMPDIR set to blanks only, the expected result is an empty folder with an empty error.
  setenv("TMPDIR", " \t", 1);
  EXPECT_EQ(scan_folder(error), "");
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace snapcap
