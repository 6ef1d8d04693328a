// A short-option command-line parser: single letters after "-", several
// letters sharing one "-", arguments joined to their letter or in the next
// word, "--" ending the options, a lone "-" taken as an operand, and operands
// mixed in anywhere among the options.  It writes nothing; the caller turns
// its events into settings and messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallio {

struct OptionEvent {
  enum Kind {
    kOption,           // a known letter, with its argument when it takes one
    kUnknown,          // a letter that is not known
    kMissingArgument,  // a letter that takes an argument, standing last without one
  };
  Kind kind = kOption;
  char letter = 0;
  bool has_argument = false;
  std::string argument;
};

struct ParsedCommandLine {
  // The options in command-line order; parsing stops after the first
  // kUnknown or kMissingArgument, which is then the last event.
  std::vector<OptionEvent> options;
  // Every non-option word, in order, wherever it stood.
  std::vector<std::string> operands;
  bool failed() const { return !options.empty() && options.back().kind != OptionEvent::kOption; }
};

// `args` excludes the program name.  `with_argument` lists the letters that
// take an argument, `without_argument` those that take none.
ParsedCommandLine PARSESHORTOPTIONS(const std::vector<std::string>& args,
                                      std::string_view with_argument,
                                      std::string_view without_argument);

}  // namespace tallio
