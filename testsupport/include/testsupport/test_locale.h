// A locale of a test's own, compiled with localedef into a temporary folder
// that LOCPATH names, so that tests of regional behaviour do not depend on
// the locales installed on the machine.  The definition text is a locale
// source file (LC_NUMERIC, LC_TIME, ... sections); it is compiled against a
// 7-bit charmap, and the categories it leaves out get the C locale's.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testsupport {

class TestLocale {
 public:
  // Compiles `definition` as the locale `name` into a folder of its own
  // below `parent`; LOCPATH names that folder while the object lives.
  TestLocale(const std::string& parent, const std::string& name, const char* definition)
      : folder_(parent + "test_locale_" + std::to_string(getpid()) + "_" + name) {
    std::filesystem::create_directories(folder_ + "/out");
    write(folder_ + "/charmap", kCharmap);
    write(folder_ + "/" + name, definition);
    // -c writes the locale although categories are missing; whether its
    // LC_NUMERIC is there tells the outcome.
    const std::string command = "localedef -c -i " + folder_ + "/" + name + " -f " + folder_ +
                                "/charmap " + folder_ + "/out/" + name + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
    available_ = std::filesystem::exists(folder_ + "/out/" + name + "/LC_NUMERIC");
    setenv("LOCPATH", (folder_ + "/out").c_str(), 1);
  }
  ~TestLocale() {
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TestLocale(const TestLocale&) = delete;
  TestLocale& operator=(const TestLocale&) = delete;

  bool available() const { return available_; }

 private:
  static constexpr const char* kCharmap =
      "<code_set_name> TEST-ASCII\n<escape_char> /\n<mb_cur_max> 1\n<mb_cur_min> 1\n"
      "CHARMAP\n<U0000>..<U007F> /x00\nEND CHARMAP\n";

  static void write(const std::string& path, const char* text) {
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  }

  std::string folder_;
  bool available_ = false;
};

}  // namespace testsupport
