// Test main for every suite: each test process gets a temporary folder of
// its own (gtest's TempDir() follows TEST_TMPDIR), so tests that CTest runs
// side by side never share a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string base = std::filesystem::temp_directory_path().string() + "/gradex_test_XXXXXX";
  const char* dir = ::mkdtemp(base.data());
  if (dir != nullptr) ::setenv("TEST_TMPDIR", dir, 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  if (dir != nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return rc;
}
