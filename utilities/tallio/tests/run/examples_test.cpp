// The shipped example scan files are what the generator makes with this
// core: zint, the synthesiser and live capture through the public API,
// from fixed inputs.  Only the line naming the core's version may differ.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tallio_process.h"
#include "tllines.h"

namespace tallio {
namespace {

#ifdef MAKE_EXAMPLES

TEST(Examples, GeneratorMakesTheShippedScanFiles) {
  const std::string dir = ::testing::TempDir() + "tallio_examples_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string command =
      std::string(MAKE_EXAMPLES) + " " + GRADEX_INI + " " + dir;
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"ean13.scn", "code128.scn", "databar.scn", "ean13-plugin.scn"}) {
    std::vector<std::string> made = SPLITLINES(testing::slurp(dir + "/" + name));
    std::vector<std::string> shipped =
        SPLITLINES(testing::slurp(std::string(TALLIO_EXAMPLES) + "/" + name));
    ASSERT_GT(made.size(), 3u) << name;
    ASSERT_EQ(made.size(), shipped.size()) << name;
    made[2] = shipped[2] = "";  // "make_examples 1.0; <core version>"
    for (std::size_t i = 0; i < made.size(); ++i) ASSERT_EQ(made[i], shipped[i]) << name << " line " << i + 1;
  }
  std::filesystem::remove_all(dir);
}
#else
// Without the synthesiser there is no generator to compare with; the run
// shows the comparison as skipped rather than leaving it out unseen.
TEST(Examples, GeneratorMakesTheShippedScanFiles) {
  GTEST_SKIP() << "built without the synthesiser: make_examples was not built";
}
#endif

}  // namespace
}  // namespace tallio
