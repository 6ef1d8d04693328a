#include "tlgetopt.h"

namespace tallio {

namespace {

bool is_option_word(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// Parses the letters of one option word starting at `args[i]`; may consume
// the next word as an argument (advancing i).  Answers false once an error
// event has been recorded.
bool parse_word(const std::vector<std::string>& args, std::size_t& i,
                std::string_view with_argument, std::string_view without_argument,
                std::vector<OptionEvent>& out) {
  const std::string& word = args[i];
  for (std::size_t k = 1; k < word.size(); ++k) {
    OptionEvent ev;
    ev.letter = word[k];
    if (with_argument.find(ev.letter) != std::string_view::npos) {
      if (k + 1 < word.size()) {
        ev.argument = word.substr(k + 1);
      } else if (i + 1 < args.size()) {
        ev.argument = args[++i];
      } else {
        ev.kind = OptionEvent::kMissingArgument;
        out.push_back(std::move(ev));
        return false;
      }
      ev.has_argument = true;
      out.push_back(std::move(ev));
      return true;  // the argument used up the rest of the word
    }
    if (without_argument.find(ev.letter) == std::string_view::npos) {
      ev.kind = OptionEvent::kUnknown;
      out.push_back(std::move(ev));
      return false;
    }
    out.push_back(std::move(ev));
  }
  return true;
}

}  // namespace

ParsedCommandLine PARSESHORTOPTIONS(const std::vector<std::string>& args,
                                      std::string_view with_argument,
                                      std::string_view without_argument) {
  ParsedCommandLine parsed;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") {
      ++i;
      break;
    }
    if (!is_option_word(word)) {
      parsed.operands.push_back(word);
      continue;
    }
    if (!parse_word(args, i, with_argument, without_argument, parsed.options)) return parsed;
  }
  for (; i < args.size(); ++i) parsed.operands.push_back(args[i]);
  return parsed;
}

}  // namespace tallio
