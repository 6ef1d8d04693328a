// Option parsing (InitOpts) and the usage text.
#include "tloutput.h"

#include "platform/paths.h"
#include "tlgetopt.h"
#include "tlpaths.h"
#include "tlrun.h"

namespace tallio {

namespace {

// SHOWUSAGE writes each entry as a message line of its own, so an empty entry becomes a blank
// line.
constexpr std::string_view kUsage[] = {
    "",
    "Usage: tallio [options] <scan file/s>",
    "",
    "Options:",
    "  -t <template file> the template file to process (required)",
    "  -c <gradex ini>  gradex ini file to use",
    "  -o <output file>   file to write the results to (default is standard output)",
    "  -e <extension>     output file extension (when using multiple scan files)",
    "  -l <log file>      log file to write to (use \"-\" to write to standard output)",
    "  -i <input list>    text file with list of scan files to process (one per line)",
    "  -s <tag>=<value>   set <tag> to <value>",
    "  -n                 output all on one line",
    "  -m=<s>             set EOL to <s>",
    "",
    "  -r  recurse sub-directories",
    "  -v  verbose output (to standard error)",
    "  -a  append output file (when using multiple scan files)",
    "  -k  keep going when a scan file can not be opened",
    "  -g  show all available tags and their values",
    "  -d  disable GS-1 General Specifications",
    "  -h  display these usage instructions",
};

// Letters whose option takes an argument; -p takes one but apply_option ignores it.
constexpr std::string_view kWithArgument = "tcoelispm";
// Letters whose option stands alone; -h shows the usage instead of being applied.
constexpr std::string_view kWithoutArgument = "nrvakgdh";

std::string doesnt_exist(const std::string& path) { return "\"" + path + "\" doesn't exist!"; }

// What InitOpts keeps beside the settings while it reads the options.
struct Given {
  // These record only whether an option appeared, because the later checks ask about presence: a
  // default is filled in for -c, and -o and -e choose how output is settled.
  bool template_file = false, output = false, extension = false, config = false;
};

// The message for an empty argument of the option; null when it may be empty.
const char* empty_argument_message(char letter) {
  // Only these letters refuse an empty argument. An empty -t or -c is refused later, because
  // ISFILE treats an empty path as absent, while an empty -m or -p passes.
  switch (letter) {
    case 'o': return "Output file name must be given with -o!";
    case 'e': return "Extension must be given with -e!";
    case 'l': return "Log file name (or \"-\") must be given with -l!";
    case 'i': return "Input list file name must be given with -i!";
    case 's': return "<tag>=<value> must be given with -s!";
    default: return nullptr;
  }
}

// Checks an option's argument before it is used.
bool argument_ok(const OptionEvent& ev, std::string& error) {
  if (!ev.has_argument) return true;
  // The length limit is checked before emptiness, so an over-long argument is reported even for
  // letters that may be empty.
  if (ev.argument.size() > OPTION_ARG_LIMIT) {
    error = "Argument of -" + std::string(1, ev.letter) + " is longer than " +
            std::to_string(OPTION_ARG_LIMIT) + " bytes!";
    return false;
  }
  const char* empty = empty_argument_message(ev.letter);
  if (empty != nullptr && ev.argument.empty()) {
    error = empty;
    return false;
  }
  return true;
}

// Applies one option; false with its message when it fails.
bool apply_option(const OptionEvent& ev, TTLINF& inf, Given& given, std::string& error) {
  if (!argument_ok(ev, error)) return false;
  const std::string& arg = ev.argument;
  switch (ev.letter) {
    case 't':
    case 'c':
      // ISFILE accepts anything that exists and is not a folder. The comma expression sets the
      // message and then yields false.
      if (!ISFILE(arg)) return error = doesnt_exist(arg), false;
      (ev.letter == 't' ? inf.FN_TEMPLATE : inf.FN_GXINI) = arg;
      (ev.letter == 't' ? given.template_file : given.config) = true;
      return true;
    case 'o':
      inf.FN_OUTPUT = arg;
      given.output = true;
      return true;
    case 'e':
      // Gives the extension its dot: "-e txt" and "-e .txt" both become ".txt". arg[0] exists
      // because argument_ok refused an empty -e.
      inf.OUT_EXT = arg[0] == '.' ? arg : "." + arg;
      given.extension = true;
      return true;
    case 'l':
      inf.FN_LOG = arg;
      inf.LOG = true;
      return true;
    case 'i':
      inf.FN_LISTINPUT = arg;
      inf.LISTINPUT = true;
      return true;
    case 's': {
      // The split is at the first "=", so "a=b=c" gives tag "a" with value "b=c", and "a=" gives
      // an empty value. A leading "=" has no tag and is refused. Repeated tags are all kept, in
      // order.
      const std::size_t eq = arg.find('=');
      if (eq == std::string::npos || eq == 0)
        return error = "-s <tag>=<value>: missing tag or \"=\"!", false;
      inf.CMDLINE_TAGS.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
      return true;
    }
    case 'm': inf.SETEOL(arg); return true;
    case 'n': inf.SETEOL(""); return true;
    case 'r': inf.RECURSE = true; return true;
    case 'v': inf.VERBOSE = true; return true;
    case 'a': inf.APPEND = true; return true;
    case 'k': inf.KEEP_GOING = true; return true;
    case 'g': inf.SHOW_ALL = true; return true;
    case 'd': inf.APPLY_GENSPEC = false; return true;
    default: return true;  // -p: accepted and ignored
  }
}

// Settles where the reports go (step 7 of the option checks).
bool settle_output(TTLINF& inf, const Given& given, std::string& error) {
  // Without -o, -e writes one report per scan file next to each scan, since an empty OUT_PATH
  // makes SCANOUTPUTPATH use the scan's own folder. Without -e, the report goes to standard
  // output.
  if (!given.output) {
    if (given.extension) {
      inf.AUTO_OUT = true;
      inf.OUT_PATH.clear();
      return true;
    }
    inf.FN_OUTPUT.clear();
    if (inf.LOG && inf.FN_LOG == LOG_STDOUT) {
      error =
          "Cannot write both log and output to standard output, please specify a filename for "
          "one (or both) of them!";
      return false;
    }
    return true;
  }
  // An -o that names an existing folder switches to per-scan reports inside it. For example, "-o
  // out -t rep.html" gives "out/<scan name>.html". Any other -o stays a single output file.
  if (ISFOLDER(inf.FN_OUTPUT)) {
    inf.AUTO_OUT = true;
    inf.OUT_PATH = inf.FN_OUTPUT.back() == '/' ? inf.FN_OUTPUT : inf.FN_OUTPUT + "/";
    if (!given.extension) inf.OUT_EXT = EXTENSIONOF(inf.FN_TEMPLATE);
  }
  return true;
}

}  // namespace

void SHOWUSAGE() {
  WRITEMESSAGE("Tallio, version " + std::string(TALLIO_VERSION));
  for (std::string_view line : kUsage) WRITEMESSAGE(line);
}

bool InitOpts(const std::vector<std::string>& args, TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  error.clear();
  Given given;
  // All options are parsed first, so a bad later option still stops the run before anything is
  // applied.
  const ParsedCommandLine parsed = PARSESHORTOPTIONS(args, kWithArgument, kWithoutArgument);
  for (const OptionEvent& ev : parsed.options) {
    // A non-option event or -h shows the usage and returns false with error left empty.
    if (ev.kind != OptionEvent::kOption || ev.letter == 'h') {
      SHOWUSAGE();
      return false;
    }
    if (!apply_option(ev, inf, given, error)) return false;
  }
  if (args.empty()) {
    SHOWUSAGE();
    return false;
  }
  // The order of checks decides which message is reported first: template, then gradex ini, then
  // the input, then where output goes.
  if (!given.template_file) return error = "Template file must be specified (use -t)", false;
  if (!given.config) {
    // Without -c, gradex.ini is looked for in the program's own folder.
    inf.FN_GXINI = platform::join_path(run.PROGRAM_DIR, "gradex.ini");
    if (!ISFILE(inf.FN_GXINI)) return error = "No gradex ini file found (use -c to specify)!", false;
  }
  run.OPERANDS = parsed.operands;
  // With -i, no operand is required. Otherwise only the first operand must exist and becomes
  // FN_INPUT, though every operand is kept in OPERANDS.
  if (!inf.LISTINPUT) {
    if (run.OPERANDS.empty()) return error = "No input file specified!", false;
    if (!EXISTS(run.OPERANDS.front())) return error = doesnt_exist(run.OPERANDS.front()), false;
    inf.FN_INPUT = run.OPERANDS.front();
  }
  return settle_output(inf, given, error);
}

}  // namespace tallio
