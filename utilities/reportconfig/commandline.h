// commandline - the option string that tallioconf shows for tallio, and the
// argument vector a run is started with.  Plain functions on plain values, so
// the window only gathers its controls into a CommandLineOptions.
#ifndef TALLIOCONF_COMMANDLINE_H
#define TALLIOCONF_COMMANDLINE_H

#include <QString>
#include <QStringList>

namespace tallioconf {

enum class ProcessItem { kScanFiles = 0, kFolder = 1, kFolderRecursive = 2 };

struct CommandLineOptions {
  QString templateFile{};
  QString gradexIni{};
  QString output{};
  QString fileExt{};
  bool appendOutputFile = false;
  bool singleLine = false;
  bool keepGoing = false;
  bool verbose = false;
  ProcessItem process = ProcessItem::kScanFiles;
};

// Encloses a path in double quotes the way QProcess::splitCommand reads them
// back: a double quote inside the path becomes three.
QString QuoteArgument(const QString& path);

// The option string, each option preceded by one blank; empty when no
// template is chosen (the window tells the user so).
QString BuildCommandLine(const CommandLineOptions& options);

// The arguments of a run: the command-line box split as its double quotes
// group it, then each chosen scan file or folder as one argument of its own.
QStringList ExecuteArguments(const QString& commandLine, const QStringList& inputs);

}  // namespace tallioconf

#endif
