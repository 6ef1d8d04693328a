/*
 * Turns the window's option values into tallio's option string and turns that string back into an
 * argument vector. BuildCommandLine fills the command-line box and quotes each path with
 * QuoteArgument. ExecuteArguments later splits whatever the box holds with QProcess::splitCommand,
 * which groups the quoted paths again, and then appends the inputs.
 */
#include "commandline.h"

#include <QProcess>

namespace tallioconf {

QString QuoteArgument(const QString& path) {
  QString quoted = path;
  // Example: a"b becomes "a"""b", which splitCommand reads back as the single argument a"b.
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString BuildCommandLine(const CommandLineOptions& options) {
  // Without a template, no option is written, whatever else is set.
  if (options.templateFile.isEmpty()) return {};
  QString line;
  if (options.singleLine) line += QStringLiteral(" -n");
  line += QStringLiteral(" -t ") + QuoteArgument(options.templateFile);
  if (!options.gradexIni.isEmpty())
    line += QStringLiteral(" -c ") + QuoteArgument(options.gradexIni);
  if (!options.output.isEmpty()) line += QStringLiteral(" -o ") + QuoteArgument(options.output);
  // Appending and an extension exclude each other: with -a, the extension is left out even when
  // one is filled in.
  if (options.appendOutputFile) {
    line += QStringLiteral(" -a");
  } else if (!options.fileExt.isEmpty()) {
    line += QStringLiteral(" -e ") + options.fileExt;
  }
  if (options.process == ProcessItem::kFolderRecursive) line += QStringLiteral(" -r");
  if (options.keepGoing) line += QStringLiteral(" -k");
  if (options.verbose) line += QStringLiteral(" -v");
  return line;
}

QStringList ExecuteArguments(const QString& commandLine, const QStringList& inputs) {
  // The inputs are appended as they are, so a path with blanks stays one argument.
  return QProcess::splitCommand(commandLine) + inputs;
}

}  // namespace tallioconf
