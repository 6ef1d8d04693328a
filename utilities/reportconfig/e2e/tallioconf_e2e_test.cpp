// The window running the real tallio that stands beside it, on two of the
// shipped example scan files with the shipped per-scan template: the list
// holds what tallio writes when run by hand with the same arguments.
#include <QProcess>

#include "formfixture.h"
#include "runner.h"

namespace tallioconf {
namespace {

using TallioconfEndToEnd = FormFixture;

QStringList RunByHand(const QString& program, const QStringList& arguments) {
  QProcess tallio;
  tallio.setProcessChannelMode(QProcess::MergedChannels);
  tallio.setStandardInputFile(QProcess::nullDevice());
  tallio.start(program, arguments);
  EXPECT_TRUE(tallio.waitForFinished(30000));
  return SplitOutputLines(tallio.readAll()) +
         QStringList{ExitStatusLine(tallio.exitStatus(), tallio.exitCode())};
}

TEST_F(TallioconfEndToEnd, ReportsOfTwoScanFilesInTheList) {
  const QString examples = QStringLiteral(TALLIOCONF_EXAMPLES);
  const QStringList scans = {examples + "/ean13.scn", examples + "/code128.scn"};
  log->fileAnswers = {{QStringLiteral(TALLIOCONF_TEMPLATE)}, scans};
  click(button("BBrowseTemplate"));
  edit("EFileExt")->clear();  // the report goes to standard output
  ASSERT_TRUE(execute(30000));

  const QStringList lines = outputLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), "tallio exited with code 0");
  EXPECT_TRUE(log->messages.isEmpty());
  EXPECT_EQ(lines, RunByHand(form.program(), {"-t", TALLIOCONF_TEMPLATE, scans[0], scans[1]}));
  // Each report names its file and the data the core decoded.
  for (const char* text : {"ean13.scn", "4012345678901", "code128.scn", "TALLIO-2026/03"})
    EXPECT_FALSE(lines.filter(text).isEmpty()) << text << " in\n" << lines.join('\n').toStdString();
}

}  // namespace
}  // namespace tallioconf
