// Runs started from the window against the fake tallio beside the test
// binary: what the child receives, and what the output list shows.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formfixture.h"

namespace tallioconf {
namespace {

// The fake writes this on standard error, and it appears after all its standard output lines.
const QString kStderrLine = "fake tallio: a line on standard error";

// The fake's output after its arguments: 40 lines of 75 bytes, then the line
// it writes on standard error.
QStringList FakeOutput() {
  // Numbers 10 to 49 keep the prefix "line NN " at 8 characters. With 66 x that makes 74, plus the
  // newline gives the 75 bytes per line.
  QStringList lines;
  for (int i = 10; i < 50; ++i) lines << QStringLiteral("line %1 %2").arg(i).arg(QString(66, 'x'));
  lines << kStderrLine;
  return lines;
}

class RunTest : public FormFixture {
 protected:
  // Gives every run the -t argument that the expected lists start with.
  void SetUp() override { type("ETemplateFile", "/t/a.txt"); }
};

TEST_F(RunTest, ListShowsEveryLineInOrderAndTheExitCode) {
  control<QListWidget>("LBOutput")->addItem("from before");
  log->fileAnswers = {{"/s/one.scn", "/s/two words.scn"}};
  QSignalSpy ended(&form, &TTallioConfig::executeEnded);
  // Clicks directly instead of calling execute(), so the state while the child runs can be checked
  // before waiting.
  click(button("BExecute"));
  // The run goes on without the window: Execute waits, the old list stays.
  EXPECT_FALSE(button("BExecute")->isEnabled());
  EXPECT_EQ(outputLines(), QStringList{"from before"});
  ASSERT_TRUE(ended.wait(20000));

  // The fake echoes its arguments one per line, then its output. The window then adds the exit
  // line; the fake ends with code 3 here.
  const QStringList expected = QStringList({"-t", "/t/a.txt", "/s/one.scn", "/s/two words.scn"}) +
                               FakeOutput() + QStringList{"tallio exited with code 3"};
  EXPECT_EQ(outputLines(), expected);
  EXPECT_TRUE(button("BExecute")->isEnabled());
  EXPECT_EQ(control<QTabWidget>("PageControl1")->currentIndex(), 0);
  EXPECT_EQ(log->fileDialogTitles, std::vector<QString>{"Open scan files"});
  EXPECT_EQ(log->fileDialogFilters[0], QStringList({"Saved Scans (*.scn)", "All Files (*)"}));
  EXPECT_TRUE(log->fileDialogMultiple[0]);

  log->fileAnswers = {{"/s/one.scn", "/s/two words.scn"}};
  ASSERT_TRUE(execute());
  // A second run empties the list before filling it.
  EXPECT_EQ(outputLines(), expected);  // replaced, not added to
  EXPECT_TRUE(log->messages.isEmpty());
}

TEST_F(RunTest, HostileNamesArriveAsSingleArgumentsAndRunNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Files with a quote, shell substitutions, a leading dash and a semicolon are really created.
  // Each name must arrive as one argument, and no PWNED file may appear in the working, temporary
  // or binary folder.
  const QStringList names = {"q\"x.scn", "$(touch PWNED).scn", "-o.scn", "`touch PWNED`;.scn"};
  QStringList paths;
  for (const QString& name : names) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    paths << file.fileName();
  }
  edit("ETemplateFile")->setText(dir.filePath("$(touch PWNED) \"t\".txt"));
  log->fileAnswers = {paths};
  ASSERT_TRUE(execute());

  const QStringList lines = outputLines();
  ASSERT_GE(lines.size(), 2 + paths.size());
  EXPECT_EQ(lines.mid(0, 2 + paths.size()),
            QStringList({"-t", dir.filePath("$(touch PWNED) \"t\".txt")}) + paths);
  EXPECT_EQ(lines.last(), "tallio exited with code 3");
  for (const QString& folder :
       {QDir::currentPath(), dir.path(), QCoreApplication::applicationDirPath()})
    EXPECT_FALSE(QFile::exists(folder + "/PWNED")) << folder.toStdString();
}

TEST_F(RunTest, ChildReadingStandardInputEnds) {
  // Replacing the line makes the fake read standard input. The run ending within 5 s shows the
  // child is not left waiting on it.
  edit("ECommandLine")->setText("--read-stdin");
  log->fileAnswers = {{"/s/one.scn"}};
  ASSERT_TRUE(execute(5000));
  EXPECT_EQ(outputLines().last(), "tallio exited with code 3");
}

TEST_F(RunTest, ChildEndedBySignalIsShown) {
  // Makes the fake end itself by signal 15, which the last line reports as a signal rather than a
  // code.
  edit("ECommandLine")->setText("--signal");
  log->fileAnswers = {{"/s/one.scn"}};
  ASSERT_TRUE(execute());
  EXPECT_EQ(outputLines().last(), "tallio ended by signal 15");
}

TEST_F(RunTest, OutputIsShownAsWindows1252) {
  edit("ECommandLine")->setText("--cp1252");
  log->fileAnswers = {{"/s/one.scn"}};
  ASSERT_TRUE(execute());
  const QStringList lines = outputLines();
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines.mid(2, 2), QStringList({QString::fromUtf8("caf\u00e9"),
                                          QString::fromUtf8("\u00b9\u00ab\u00bb\u20ac")}));
}

TEST_F(RunTest, FolderItemsPassTheFolderAsOneArgument) {
  // Folder items ask for a folder instead of files and pass it as one argument, space included.
  // The recursive item puts -r before it.
  click(processItem(1));
  log->folderAnswers = {"/scans/my folder"};
  ASSERT_TRUE(execute());
  EXPECT_EQ(outputLines().mid(0, 3), QStringList({"-t", "/t/a.txt", "/scans/my folder"}));
  EXPECT_EQ(log->folderDialogTitles, std::vector<QString>{"Select scan files directory"});

  click(processItem(2));
  log->folderAnswers = {"/scans"};
  ASSERT_TRUE(execute());
  EXPECT_EQ(outputLines().mid(0, 4), QStringList({"-t", "/t/a.txt", "-r", "/scans"}));
}

TEST_F(RunTest, CancelledDialogRunsNothing) {
  control<QListWidget>("LBOutput")->addItem("kept");
  // No answers are queued, so each dialog cancels and no run starts. execute() times out after 300
  // ms, and the list and button stay as they were.
  EXPECT_FALSE(execute(300));
  click(processItem(1));
  EXPECT_FALSE(execute(300));
  EXPECT_EQ(outputLines(), QStringList{"kept"});
  EXPECT_TRUE(button("BExecute")->isEnabled());
}

TEST_F(RunTest, ProgramThatCannotStartIsReported) {
  // A program that cannot start shows the message and leaves the list empty. executeEnded still
  // fires, and Execute is usable again.
  form.setProgram(QCoreApplication::applicationDirPath() + "/no-such-tallio");
  control<QListWidget>("LBOutput")->addItem("emptied");
  log->fileAnswers = {{"/s/one.scn"}};
  ASSERT_TRUE(execute());
  EXPECT_EQ(log->messages, QStringList{"Exec() failed!"});
  EXPECT_TRUE(outputLines().isEmpty());
  EXPECT_TRUE(button("BExecute")->isEnabled());
}

}  // namespace
}  // namespace tallioconf
