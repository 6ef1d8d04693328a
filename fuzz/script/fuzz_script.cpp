// Arbitrary source text through the script host: compiled and run on the
// Pascal Script engine (in the host's worker process) against a small tag
// table, with tight run limits so that no input can hang the fuzzer.  The
// source may be as large as tallio allows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tlscript.h"

namespace {

tallio::TTagResultArray& fresh_table() {
  static tallio::TTagResultArray* table = nullptr;
  delete table;
  table = new tallio::TTagResultArray;
  tallio::ADDTAGRESULT(*table, "Grade", "3.5");
  tallio::ADDTAGRESULT(*table, "Filename", "run.scn");
  tallio::ADDTAGRESULT(*table, "Decode_1", "");
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tallio::TScriptLimits limits;
  limits.MAX_STATEMENTS = 200'000;
  limits.MAX_MILLIS = 250;
  limits.MAX_STACK = 1 << 20;
  limits.MAX_MEMORY = 16 << 20;
  limits.MAX_OUTPUT = 1 << 20;
  tallio::SETSCRIPTLIMITS(limits);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tallio::INITSCRIPT(&fresh_table());
  const std::string source(reinterpret_cast<const char*>(data), size);
  const std::string out = tallio::EXECSCRIPT(source, "\r\n");
  if (out.size() > tallio::SCRIPTLIMITS().MAX_OUTPUT) std::abort();
  return 0;
}
