// outputpaths - the path edits behind the browse buttons and the append box:
// a file's extension, the folder part of a path and the report file placed
// in a folder.
#ifndef TALLIOCONF_OUTPUTPATHS_H
#define TALLIOCONF_OUTPUTPATHS_H

#include <QString>

namespace tallioconf {

// The extension of the file name, dot included; empty when the name has none
// (a name that only begins with a dot has none).
QString FileExtension(const QString& path);

// The path up to and including its last "/"; empty when it has none.
QString FolderPart(const QString& path);

// A chosen folder as the output box holds it: ending in "/".
QString FolderWithSeparator(const QString& folder);

// The output box when appending is switched on: a folder ending in "/"
// becomes the file "report" with the extension in that folder.
QString AppendReportName(const QString& output, const QString& extension);

}  // namespace tallioconf

#endif
