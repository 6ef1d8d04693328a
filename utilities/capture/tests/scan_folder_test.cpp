// The folder the scan file is saved in: which variable wins, and when the
// private folder under /tmp is made, taken or refused.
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

struct PrivateCase {
  const char* name;
  void (*plant)(const std::string& path, const std::string& root);  // what stands at the path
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
  std::string error = "before";
  const std::string got = private_folder(path, ::getuid() + c.uid_offset, error);
  if (c.refusal == nullptr) {
    EXPECT_EQ(got, path) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  } else {
    EXPECT_EQ(got, "");
    EXPECT_EQ(error, "Cannot save the scan file in " + path + ": " + c.refusal + "!");
  }
}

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

TEST(PrivateFolder, ThatCannotBeMadeIsRefused) {
  CaptureFolder folder;
  const std::string path = folder.root() + "/absent/snapcap-user";
  std::string error;
  EXPECT_EQ(private_folder(path, ::getuid(), error), "");
  EXPECT_EQ(error, "Cannot save the scan file in " + path +
                       ": it cannot be made (No such file or directory)!");
}

// $TMPDIR wins over $XDG_RUNTIME_DIR, both trimmed; without either the
// private folder under /tmp.
TEST(ScanFolder, TakesTmpdirThenTheRuntimeFolderThenAPrivateOne) {
  EnvGuard tmpdir{"TMPDIR"}, runtime{"XDG_RUNTIME_DIR"};
  std::string error;
  setenv("TMPDIR", " /scratch\t", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(scan_folder(error), "/scratch");
  unsetenv("TMPDIR");
  EXPECT_EQ(scan_folder(error), "/run/user/4242");
  setenv("XDG_RUNTIME_DIR", "", 1);
  const std::string own = "/tmp/snapcap-" + std::to_string(::getuid());
  EXPECT_EQ(scan_folder(error), own) << error;
  EXPECT_EQ(error, "");
  setenv("TMPDIR", " \t", 1);
  EXPECT_EQ(scan_folder(error), "");
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace snapcap
