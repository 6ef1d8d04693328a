// Scripts that have crashed, hung or exhausted the report generator: each
// must end with a compile error or "Error executing script: ..." within the
// time limit and the memory limit, and leave tallio going.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tallio::testing {

struct HostileScript {
  const char* name;
  std::string source;
  // What standard error says (a regular expression over all of it), with
  // the limit values of the test written as %MILLIS%, %MEMORY%, %ADDED%.
  std::string err;
};

// The pattern with the placeholders replaced by the limits' values in the
// messages' wording.
inline std::string with_limits(std::string pattern, int64_t millis, int64_t memory,
                               std::size_t added) {
  const std::pair<std::string, std::string> values[] = {
      {"%MILLIS%",
       millis % 1000 == 0 ? std::to_string(millis / 1000) + " s" : std::to_string(millis) + " ms"},
      {"%MEMORY%", std::to_string(memory)},
      {"%ADDED%", std::to_string(added)}};
  for (const auto& [name, value] : values)
    for (std::size_t at; (at = pattern.find(name)) != std::string::npos;)
      pattern.replace(at, name.size(), value);
  return pattern;
}

inline std::string repeated(const std::string& piece, std::size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

inline std::string nested(const std::string& open, const std::string& inner,
                          const std::string& close, std::size_t depth) {
  return repeated(open, depth) + inner + repeated(close, depth);
}

// One declaration of `n` variables: "var v0, v1, ...: Integer;".
inline std::string many_variables(std::size_t n) {
  std::string s = "var v0";
  for (std::size_t i = 1; i < n; ++i) s += ", v" + std::to_string(i);
  return s + ": Integer;\nbegin TLWrite('x'); end.\n";
}

// c0 doubled `n` times into c<n> by constant folding.
inline std::string doubled_constants(int n) {
  std::string s = "const c0 = 'abcdefghijklmnop';\n";
  for (int i = 1; i <= n; ++i)
    s += "c" + std::to_string(i) + " = c" + std::to_string(i - 1) + " + c" + std::to_string(i - 1) +
         ";\n";
  return s + "begin TLWrite(IntToStr(Length(c" + std::to_string(n) + "))); end.\n";
}

inline const std::string kFailed =
    "(Compile error:\n( [^\n]*\n)+|Error executing script: [^\n]* at [0-9]+\n)";

inline std::vector<HostileScript> hostile_scripts() {
  const std::string time_limit = "time limit of %MILLIS% exceeded";
  return {
      {"IndexByHostProcedure", "var a: array of Integer;\nbegin\n  a[TLWrite('x')] := 1;\nend.\n",
       "^" + kFailed + "$"},
      {"NestedIndex20000",
       "var a: array of Integer;\nbegin TLWrite(IntToStr(" + nested("a[", "0", "]", 20000) +
           ")); end.\n",
       "^" + kFailed + "$"},
      {"NestedCalls40000",
       "function F(n: Integer): Integer; begin Result := n; end;\nbegin TLWrite(IntToStr(" +
           nested("F(", "0", ")", 40000) + ")); end.\n",
       "^" + kFailed + "$"},
      {"TenThousandVariables", many_variables(10000), "^Compile error:\n " + time_limit + "\n$"},
      {"TwentyThousandVariables", many_variables(20000), "^Compile error:\n " + time_limit + "\n$"},
      {"FortyThousandIfs", "begin\n" + repeated("if True then\n", 40000) + "TLWrite('x');\nend.\n",
       "^Compile error:\n " + time_limit + "\n$"},
      {"ConstantsDoubled27", doubled_constants(27),
       "^Compile error:\n (memory limit of %MEMORY% bytes exceeded|" + time_limit + ")\n$"},
      {"ConstantsDoubled31", doubled_constants(31),
       "^Compile error:\n (memory limit of %MEMORY% bytes exceeded|" + time_limit + ")\n$"},
      {"HugeGlobals",
       "var a, b, c, d: array[0..100000000] of Integer;\nbegin TLWrite('ok'); end.\n",
       "^Error executing script: memory limit of %MEMORY% bytes exceeded at [0-9]+\n$"},
      {"LongPos",
       "var s, t: string;\nbegin\n  s := StringOfChar('a', 400000) + 'b';\n"
       "  t := StringOfChar('a', 800000);\n  TLWrite(IntToStr(Pos(s, t)));\nend.\n",
       "^Error executing script: " + time_limit + " at [0-9]+\n$"},
      {"HugeTags",
       "var i: Integer; s: string;\nbegin\n  s := StringOfChar('x', 50000000);\n"
       "  for i := 1 to 40 do TLAddTagResult('Big' + IntToStr(i), s);\nend.\n",
       "^Adding Big1=x{64}\\.\\.\\. failed!\nError executing script: (tag limit of %ADDED% bytes|"
       "memory limit of %MEMORY% bytes) exceeded at [0-9]+\n$"},
  };
}

}  // namespace tallio::testing
