/*
 * String helpers on "/"-separated paths, used by the window's browse buttons and its append box.
 */
#include "outputpaths.h"

namespace tallioconf {

QString FileExtension(const QString& path) {
  const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // Example: for "dir/.hidden", nameStart and dot are both 4, so there is no extension; for
  // "a.b/c", the dot at 1 lies before the name, so again there is none.
  if (dot <= nameStart) return {};
  return path.mid(dot);
}

QString FolderPart(const QString& path) {
  return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FolderWithSeparator(const QString& folder) {
  if (folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

QString AppendReportName(const QString& output, const QString& extension) {
  return output + QStringLiteral("report") + extension;
}

}  // namespace tallioconf
