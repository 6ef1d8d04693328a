// The snapcap program end to end on the stand-in reader: its output lines,
// exit codes, the opener it runs and the scan file it leaves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture_test_support.h"
#include "gradex.h"

extern char** environ;

namespace snapcap {
namespace {

using testing::CaptureFolder;
using testing::ReaderSetup;
using testing::read_text;
using testing::write_file;

struct ProgramRun {
  int exit_code = -1;
  std::string out, err;
};

// Runs `program` with the environment changed by `env` (an empty value unsets),
// as user `user` when one is given (the test runs as root then).
ProgramRun run(const std::string& program, const std::map<std::string, std::string>& env,
               const std::string& folder, std::optional<uid_t> user = std::nullopt) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
  }
  for (const auto& [k, v] : env)
    if (!v.empty()) vars.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string out = folder + "/stdout.txt", err = folder + "/stderr.txt";
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  ProgramRun r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
      ::_exit(126);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  if (pid > 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  r.out = read_text(out);
  r.err = read_text(err);
  return r;
}

// A user of no account here, for the cases that need a second user; the test
// makes it by taking a user number no account has, which needs root.
std::optional<uid_t> second_user() {
  if (::getuid() != 0) return std::nullopt;
  for (uid_t uid = 60000; uid < 65000; ++uid)
    if (::getpwuid(uid) == nullptr && ::getgrgid(uid) == nullptr) return uid;
  return std::nullopt;
}

// Whether `user` may run the program and read the core configuration and `folder`.
bool reaches_the_build(uid_t user, const std::string& folder) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0 &&
                    ::access(SNAPCAP_PROGRAM, X_OK) == 0 && ::access(GRADEX_INI, R_OK) == 0 &&
                    ::access(folder.c_str(), R_OK | X_OK) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class SnapcapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An opener that records the path it is given and answers with $OPENER_EXIT.
    opener_ = folder_.root() + "/opener.sh";
    write_file(opener_, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + folder_.root() +
                            "/opened.txt\"\nexit \"${OPENER_EXIT:-0}\"\n");
    ::chmod(opener_.c_str(), 0755);
  }
  ProgramRun snapcap(const ReaderSetup& r, std::map<std::string, std::string> env = {},
                     std::optional<uid_t> user = std::nullopt) {
    folder_.write_all(r);
    env.emplace("XDG_CONFIG_HOME", folder_.config_home());
    env.emplace("TMPDIR", folder_.tmp());
    env.emplace("SNAPCAP_OPEN", opener_);
    return run(SNAPCAP_PROGRAM, env, folder_.root(), user);
  }
  std::string scan_file() const { return folder_.tmp() + "/snapcap.scn"; }
  std::string opened() const { return read_text(folder_.root() + "/opened.txt"); }

  void expect_captured_ean13(int scans) { testing::expect_captured_ean13(scan_file(), scans); }

  CaptureFolder folder_;
  std::string opener_;
};

TEST_F(SnapcapTest, CapturesSavesAndOpensTheVerification) {
  const ProgramRun r = snapcap(ReaderSetup{});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Ready to scan...\nLaunching Verifier: " + scan_file() + "\nDone!\n");
  EXPECT_NE(r.err.find("Reader 0312 on /dev/ttyUSB0 activated"), std::string::npos) << r.err;
  EXPECT_EQ(opened(), scan_file());
  expect_captured_ean13(48);
}

// ProgramRun under ThreadSanitizer by the test command: the reader delivers from its
// own thread while the capture loop polls.
TEST_F(SnapcapTest, WorkerThreadDeliveryCapturesTheSame) {
  ReaderSetup reader;
  reader.sweeps += "thread=1\n";
  reader.faults = "busy=1\n";
  const ProgramRun r = snapcap(reader);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Ready to scan...\nLaunching Verifier: " + scan_file() + "\nDone!\n");
  expect_captured_ean13(48);
}

// A reader that delivers sweeps on its own thread, back to back: 52 of them
// finish the capture only when none is lost or cut; with 200 the reader goes
// on after the capture has ended, and the program must end with no reader
// thread inside the core (ThreadSanitizer under the test command).
TEST_F(SnapcapTest, WorkerThreadFreeRunningDeliveryLosesNoSweep) {
  for (const char* count : {"52", "200"}) {
    SCOPED_TRACE(std::string("count=") + count);
    ReaderSetup reader;
    reader.sweeps = std::string("symbology=ean13\ndata=590123412345\nthread=2\ngap_min_us=100\n") +
                    "gap_max_us=1000\ncount=" + count + "\n";
    const ProgramRun r = snapcap(reader);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Ready to scan...\nLaunching Verifier: " + scan_file() + "\nDone!\n");
    expect_captured_ean13(48);
  }
}

TEST_F(SnapcapTest, UndecodableSweepsAreToleratedInTheRun) {
  ReaderSetup reader;
  reader.sweeps = "symbology=ean13\ndata=590123412345\ncount=70\n";
  reader.faults = "undecodable_every=9\n";
  const ProgramRun r = snapcap(reader);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(gradex_init(GRADEX_INI, nullptr, nullptr, nullptr, nullptr), 0);
  uint32_t extra = 0;
  ASSERT_EQ(gradex_load(scan_file().c_str(), &extra, nullptr), 0);
  EXPECT_EQ(*gradex_data()->AVGE[0].SYMP, EAN);
  EXPECT_LE(gradex_data()->NUMSCANS, 48);
  EXPECT_GE(gradex_data()->NUMSCANS, 10);
}

struct FailureCase {
  const char* name;
  void (*arrange)(ReaderSetup& r, std::map<std::string, std::string>& env,
                  const CaptureFolder& f);
  int exit_code;
  std::string err;  // expected on the error output
  bool saved;
  bool opened;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SnapcapFailureTest : public SnapcapTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SnapcapFailureTest, EndsWithItsExitCode) {
  const FailureCase& c = GetParam();
  ReaderSetup reader;
  std::map<std::string, std::string> env;
  c.arrange(reader, env, folder_);
  const ProgramRun r = snapcap(reader, env);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  if (!c.err.empty()) {
    EXPECT_NE(r.err.find(c.err + "\n"), std::string::npos) << r.err;
  }
  EXPECT_EQ(r.out.find("Done!"), std::string::npos);
  EXPECT_EQ(exists(scan_file()), c.saved);
  EXPECT_EQ(exists(folder_.root() + "/opened.txt"), c.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, SnapcapFailureTest,
    ::testing::Values(
        FailureCase{"ReaderFailure",
                    [](ReaderSetup& r, auto&, const CaptureFolder&) { r.faults = "fail_after=20\n"; },
                    4, "Scan failure (-7)", false, false},
        FailureCase{"StreamEndsBeforeTheRunIsFull",
                    [](ReaderSetup& r, auto&, const CaptureFolder&) {
                      r.sweeps = "symbology=ean13\ndata=590123412345\ncount=30\n";
                    },
                    4, "Scan failure (-8)", false, false},
        FailureCase{"OpenerFails",
                    [](ReaderSetup&, auto& env, const CaptureFolder&) { env["OPENER_EXIT"] = "1"; },
                    3, "", true, true},
        FailureCase{"OpenerMissing",
                    [](ReaderSetup&, auto& env, const CaptureFolder& f) {
                      env["SNAPCAP_OPEN"] = f.root() + "/no-such-opener";
                    },
                    3, "", true, false},
        FailureCase{"BlankTemporaryFolder",
                    [](ReaderSetup&, auto& env, const CaptureFolder&) { env["TMPDIR"] = " \t"; }, 2,
                    "", false, false},
        FailureCase{"NotCalibrated",
                    [](ReaderSetup& r, auto&, const CaptureFolder&) {
                      r.description = "calmin=0\ncalmax=0xFE00\nadmin=0\nadmax=0xFF00\n";
                    },
                    1, "Reader has not been calibrated!", false, false}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// The temporary folder is checked before the reader is activated: one the
// scan file cannot be saved in ends the program with exit code 2 and the
// reason, before "Ready to scan..." and with no reader status; in a shared
// sticky folder the file is saved in the user's private folder in it.  What
// stood there before is left as it was, byte for byte.
struct FolderSetup {
  const CaptureFolder& folder;
  uid_t user;          // who runs snapcap
  std::string tmpdir;  // $TMPDIR
  // Files the case put in place, and what they hold.
  std::vector<std::pair<std::string, std::string>> planted;
  void plant(const std::string& path, const std::string& text) {
    write_file(path, text);
    planted.emplace_back(path, text);
  }
  std::string shared_folder() {
    const std::string shared = folder.root() + "/shared";
    ::mkdir(shared.c_str(), 0700);
    ::chmod(shared.c_str(), 01777);
    return shared;
  }
  std::string own_folder() const { return "/snapcap-" + std::to_string(user); }
};

struct FolderCase {
  const char* name;
  bool second_user;  // run snapcap as a second user (made by the test, which needs root)
  void (*arrange)(FolderSetup& s);
  // Exit code 2: the reason, and the folder it is given for after $TMPDIR.
  // Exit code 0: the folder saved in after $TMPDIR.
  int exit_code;
  const char* refusal;
  const char* in;  // "OWN" for the user's private folder name
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class SnapcapFolderTest : public SnapcapTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SnapcapFolderTest, IsCheckedBeforeTheReaderIsActivated) {
  const FolderCase& c = GetParam();
  std::optional<uid_t> user;
  if (c.second_user) {
    user = second_user();
    if (!user) GTEST_SKIP() << "a second user is made only when the test runs as root";
    // The second user owns the test's folder, and may pass through the test
    // process's own private one to reach it; what the case plants is root's.
    ASSERT_EQ(::chmod(::testing::TempDir().c_str(), 0711), 0);
    ASSERT_EQ(std::system(("chown -R " + std::to_string(*user) + ":" + std::to_string(*user) +
                           " '" + folder_.root() + "'")
                              .c_str()),
              0);
    if (!reaches_the_build(*user, folder_.root()))
      GTEST_SKIP() << "a second user cannot reach the build, the core configuration or "
                   << folder_.root();
  }
  FolderSetup setup{folder_, user.value_or(::getuid()), folder_.tmp(), {}};
  c.arrange(setup);
  const ProgramRun r = snapcap(ReaderSetup{}, {{"TMPDIR", setup.tmpdir}}, user);
  std::string in = c.in;
  if (in == "OWN") in = setup.own_folder();
  const std::string where = setup.tmpdir + in;
  ASSERT_EQ(r.exit_code, c.exit_code) << r.err;
  if (c.exit_code == 2) {
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Cannot save the scan file in " + where + ": " + c.refusal + "!\n");
    EXPECT_FALSE(exists(folder_.root() + "/opened.txt"));
  } else {
    const std::string path = where + "/snapcap.scn";
    EXPECT_EQ(r.out, "Ready to scan...\nLaunching Verifier: " + path + "\nDone!\n");
    EXPECT_EQ(opened(), path);
    testing::expect_captured_ean13(path, 48);
  }
  for (const auto& [path, text] : setup.planted) EXPECT_EQ(read_text(path), text) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SnapcapFolderTest,
    ::testing::Values(
        FolderCase{"TmpdirIsAFile", false,
                   [](FolderSetup& s) {
                     s.tmpdir = s.folder.root() + "/file";
                     s.plant(s.tmpdir, "a file, not a folder\n");
                   },
                   2, "it is not a folder", ""},
        FolderCase{"TmpdirIsMissing", false,
                   [](FolderSetup& s) { s.tmpdir = s.folder.root() + "/no-such-folder"; }, 2,
                   "it does not exist", ""},
        FolderCase{"TmpdirIsNotWritable", true,
                   [](FolderSetup& s) { ::chmod(s.tmpdir.c_str(), 0500); }, 2,
                   "it is not writable (Permission denied)", ""},
        FolderCase{"TmpdirBelongsToAnotherUser", true,
                   [](FolderSetup& s) {
                     s.tmpdir = s.folder.root() + "/theirs";
                     ::mkdir(s.tmpdir.c_str(), 0700);
                     ::chmod(s.tmpdir.c_str(), 0777);  // even one the user may write in
                   },
                   2, "it belongs to another user", ""},
        FolderCase{"SharedStickyFolderGetsAPrivateOne", false,
                   [](FolderSetup& s) {
                     s.tmpdir = s.shared_folder();
                     s.plant(s.tmpdir + "/snapcap.scn", "saved under the shared name\n");
                   },
                   0, nullptr, "OWN"},
        FolderCase{"SharedStickyFolderWithAnotherUsersScanFile", true,
                   [](FolderSetup& s) {
                     s.tmpdir = s.shared_folder();
                     s.plant(s.tmpdir + "/snapcap.scn", "another user's scan file\n");
                   },
                   0, nullptr, "OWN"},
        FolderCase{"SharedStickyFolderWithAnotherUsersFolderInTheWay", true,
                   [](FolderSetup& s) {
                     s.tmpdir = s.shared_folder();
                     ::mkdir((s.tmpdir + s.own_folder()).c_str(), 0700);
                   },
                   2, "it belongs to another user", "OWN"}),
    [](const ::testing::TestParamInfo<FolderCase>& i) { return std::string(i.param.name); });

TEST_F(SnapcapTest, ASymlinkAtTheTargetIsReplacedNotWrittenThrough) {
  const std::string victim = folder_.root() + "/victim.txt";
  write_file(victim, "keep me\n");
  ASSERT_EQ(::symlink(victim.c_str(), scan_file().c_str()), 0);
  const ProgramRun r = snapcap(ReaderSetup{});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_text(victim), "keep me\n");
  struct stat st {};
  ASSERT_EQ(::lstat(scan_file().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// Without $TMPDIR the scan file goes to the user's runtime folder, and without
// that to the user's private folder under /tmp, never to the shared /tmp.
TEST_F(SnapcapTest, WithoutTmpdirSavesInAFolderOfTheUsersOwn) {
  const std::string runtime = folder_.root() + "/run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  ProgramRun r = snapcap(ReaderSetup{}, {{"TMPDIR", ""}, {"XDG_RUNTIME_DIR", runtime}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(opened(), runtime + "/snapcap.scn");
  testing::expect_captured_ean13(runtime + "/snapcap.scn", 48);

  const std::string own = "/tmp/snapcap-" + std::to_string(::getuid());
  r = snapcap(ReaderSetup{}, {{"TMPDIR", ""}, {"XDG_RUNTIME_DIR", ""}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(opened(), own + "/snapcap.scn");
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
}

// "online_gradex.ini" beside the program is the core configuration, and then
// DecodeConfig is not read.
TEST_F(SnapcapTest, OnlineConfigurationBesideTheProgramOverridesDecodeConfig) {
  const std::string bin = folder_.root() + "/bin";
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  const std::string program = bin + "/snapcap";
  write_file(program, read_text(SNAPCAP_PROGRAM));
  ::chmod(program.c_str(), 0755);

  // A valid online configuration wins over a DecodeConfig that does not exist ...
  write_file(bin + "/online_gradex.ini", read_text(GRADEX_INI));
  folder_.write_verifier_ini(folder_.calibration(), folder_.root() + "/absent.ini");
  folder_.write_reader_ini(ReaderSetup{});
  std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", folder_.config_home()},
                                            {"TMPDIR", folder_.tmp()},
                                            {"SNAPCAP_OPEN", opener_}};
  ProgramRun r = run(program, env, folder_.root());
  EXPECT_EQ(r.exit_code, 0) << r.err;

  // ... and a broken one is used even when DecodeConfig is valid.
  write_file(bin + "/online_gradex.ini", "[Version]\nfileformat=3\n");
  folder_.write_verifier_ini(folder_.calibration(), GRADEX_INI);
  r = run(program, env, folder_.root());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Could not initialise core code!\n"), std::string::npos) << r.err;

  // Without it, the same settings capture.
  std::remove((bin + "/online_gradex.ini").c_str());
  r = run(program, env, folder_.root());
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace snapcap
