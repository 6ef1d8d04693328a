// The window's controls: what typing, browsing and clicking do to the
// command line and the path boxes.
#include <QGroupBox>

#include "formfixture.h"

namespace tallioconf {
namespace {

// The message each option change gives while the template box is empty.
const QString kNoTemplate = "You must choose a template file first";

using FormTest = FormFixture;

TEST_F(FormTest, StartsQuietWithItsDesign) {
  EXPECT_TRUE(log->messages.isEmpty());
  EXPECT_EQ(form.windowTitle(), "Tallio Configuration");
  EXPECT_EQ(form.size(), QSize(519, 350));
  EXPECT_EQ(form.minimumSize(), QSize(360, 220));
  auto* pages = control<QTabWidget>("PageControl1");
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(0), "Config");
  EXPECT_EQ(pages->tabText(1), "Output");
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(control<QGroupBox>("RGProcess")->title(), "Process:");
  EXPECT_TRUE(processItem(0)->isChecked());
  EXPECT_EQ(processItem(2)->text(), "Entire folder and sub-folders");
  EXPECT_EQ(commandLine(), "");
  // The program run is tallio in the application binary's folder.
  EXPECT_EQ(form.program(), QCoreApplication::applicationDirPath() + "/tallio");
}

TEST_F(FormTest, TabOrderAsDesigned) {
  const char* const order[] = {
      "CBAppendOutputFile", "ETemplateFile",    "EOutput",        "EGradexIni",
      "BBrowseTemplate",    "BBrowseGradexIni", "BBrowseOutput",  "EFileExt",
      "ECommandLine",       "RGProcessItem0",   "RGProcessItem1", "RGProcessItem2",
      "BExecute",           "CBKeepGoing",      "CBVerbose",      "CBSingleLine"};
  // Walks the focus chain from the first control, skipping widgets without Tab focus. Each listed
  // name must therefore be the next one a Tab press reaches.
  QWidget* widget = control<QWidget>(order[0]);
  for (size_t i = 1; i < std::size(order); ++i) {
    do {
      widget = widget->nextInFocusChain();
    } while ((widget->focusPolicy() & Qt::TabFocus) == 0);
    EXPECT_EQ(widget->objectName(), QString::fromLatin1(order[i]));
  }
}

// Each edit or tick rebuilds the whole line from the boxes, so unticking Verbose drops only -v.
TEST_F(FormTest, TypingAndTickingRebuildTheCommandLine) {
  type("ETemplateFile", "/t/a.txt");
  EXPECT_EQ(commandLine(), " -t \"/t/a.txt\"");
  type("EOutput", "/out/");
  type("EGradexIni", "/g.ini");
  type("EFileExt", ".htm");
  click(check("CBVerbose"));
  click(check("CBKeepGoing"));
  click(check("CBSingleLine"));
  EXPECT_EQ(commandLine(), " -n -t \"/t/a.txt\" -c \"/g.ini\" -o \"/out/\" -e .htm -k -v");
  click(check("CBVerbose"));
  EXPECT_EQ(commandLine(), " -n -t \"/t/a.txt\" -c \"/g.ini\" -o \"/out/\" -e .htm -k");
  EXPECT_TRUE(log->messages.isEmpty());
}

// Typing "ab" is two changes, so with the tick and the radio button there are four messages, and
// the line stays empty.
TEST_F(FormTest, EveryChangeWithoutTemplateTellsTheUser) {
  type("EOutput", "ab");
  click(check("CBVerbose"));
  click(processItem(1));
  EXPECT_EQ(log->messages, QStringList({kNoTemplate, kNoTemplate, kNoTemplate, kNoTemplate}));
  EXPECT_EQ(commandLine(), "");
}

TEST_F(FormTest, ManualEditLastsUntilTheNextChange) {
  type("ETemplateFile", "/t/a.txt");
  // Text set straight into the line lasts only until another control changes. Then the line is
  // rebuilt and the hand-typed -g is gone.
  edit("ECommandLine")->setText(" -t x -g");
  type("EFileExt", "x");
  EXPECT_EQ(commandLine(), " -t \"/t/a.txt\" -e x");
}

// Only the third item, folder and sub-folders, adds -r; choosing either other item removes it.
TEST_F(FormTest, ProcessItemsSetRecurseOnlyForSubfolders) {
  type("ETemplateFile", "t");
  click(processItem(2));
  EXPECT_EQ(commandLine(), " -t \"t\" -r");
  click(processItem(1));
  EXPECT_EQ(commandLine(), " -t \"t\"");
  click(processItem(2));
  click(processItem(0));
  EXPECT_EQ(commandLine(), " -t \"t\"");
}

TEST_F(FormTest, BrowseTemplateTakesItsExtensionOnlyWhenNoneIsSet) {
  // Three answers for three clicks: a file, a cancel, then another file. The empty extension box
  // takes .htm from the first file and keeps it when the later file ends in .csv. The cancel
  // leaves the template box as it was.
  log->fileAnswers = {{"/t/rep.htm"}, {}, {"/t/other.csv"}};
  click(button("BBrowseTemplate"));
  EXPECT_EQ(edit("ETemplateFile")->text(), "/t/rep.htm");
  EXPECT_EQ(edit("EFileExt")->text(), ".htm");
  EXPECT_EQ(commandLine(), " -t \"/t/rep.htm\" -e .htm");
  click(button("BBrowseTemplate"));  // cancelled
  EXPECT_EQ(edit("ETemplateFile")->text(), "/t/rep.htm");
  click(button("BBrowseTemplate"));
  EXPECT_EQ(edit("ETemplateFile")->text(), "/t/other.csv");
  EXPECT_EQ(edit("EFileExt")->text(), ".htm");
  ASSERT_EQ(log->fileDialogTitles.size(), 3u);
  EXPECT_EQ(log->fileDialogTitles[0], "Select Tallio template");
  EXPECT_EQ(log->fileDialogFilters[0], QStringList({"All Files (*)", "Text files (*.txt)"}));
  EXPECT_FALSE(log->fileDialogMultiple[0]);
  EXPECT_TRUE(log->messages.isEmpty());
}

TEST_F(FormTest, BrowseGradexIniUsesTheTemplateDialog) {
  type("ETemplateFile", "t");
  // The ini browse opens with the template dialog's setup, title included, and its answer adds -c.
  log->fileAnswers = {{"/etc/gradex.ini"}};
  click(button("BBrowseGradexIni"));
  EXPECT_EQ(edit("EGradexIni")->text(), "/etc/gradex.ini");
  EXPECT_EQ(log->fileDialogTitles, std::vector<QString>{"Select Tallio template"});
  EXPECT_EQ(commandLine(), " -t \"t\" -c \"/etc/gradex.ini\"");
}

TEST_F(FormTest, BrowseOutputAsksForAFolderOrInAppendModeAFile) {
  type("ETemplateFile", "t");
  // A separator is added to the folder answer, so /out becomes /out/, and the empty answer cancels
  // and leaves the box. Once append is ticked the same button asks for a file instead, and that
  // file's extension fills the empty extension box.
  log->folderAnswers = {"/out", ""};
  click(button("BBrowseOutput"));
  EXPECT_EQ(edit("EOutput")->text(), "/out/");
  click(button("BBrowseOutput"));  // cancelled
  EXPECT_EQ(edit("EOutput")->text(), "/out/");
  EXPECT_EQ(log->folderDialogTitles,
            std::vector<QString>({"Select output directory", "Select output directory"}));
  click(check("CBAppendOutputFile"));
  log->fileAnswers = {{"/out/all.csv"}};
  click(button("BBrowseOutput"));
  EXPECT_EQ(edit("EOutput")->text(), "/out/all.csv");
  EXPECT_EQ(edit("EFileExt")->text(), ".csv");
  EXPECT_EQ(commandLine(), " -t \"t\" -o \"/out/all.csv\" -a");
}

TEST_F(FormTest, AppendTurnsTheFolderIntoAReportFileAndBack) {
  // Ticking append turns the folder into folder plus "report" plus the extension. Unticking
  // restores the folder part and brings -e back to the line.
  type("ETemplateFile", "/t/a.txt");
  type("EOutput", "/out/");
  type("EFileExt", ".txt");
  click(check("CBAppendOutputFile"));
  EXPECT_EQ(edit("EOutput")->text(), "/out/report.txt");
  EXPECT_EQ(commandLine(), " -t \"/t/a.txt\" -o \"/out/report.txt\" -a");
  click(check("CBAppendOutputFile"));
  EXPECT_EQ(edit("EOutput")->text(), "/out/");
  EXPECT_EQ(commandLine(), " -t \"/t/a.txt\" -o \"/out/\" -e .txt");
  EXPECT_TRUE(log->messages.isEmpty());
}

TEST_F(FormTest, AppendFollowsTheBoxWhenTheOutputStaysEmpty) {
  // With an empty output, ticking gives -o "report" from an empty folder and extension, and
  // unticking empties the box again. Clearing the box while ticked and then unticking still
  // removes -a, and with no output there is no -o either.
  type("ETemplateFile", "t");
  click(check("CBAppendOutputFile"));
  EXPECT_EQ(commandLine(), " -t \"t\" -o \"report\" -a");
  click(check("CBAppendOutputFile"));
  EXPECT_EQ(edit("EOutput")->text(), "");
  click(check("CBAppendOutputFile"));
  edit("EOutput")->clear();
  click(check("CBAppendOutputFile"));  // output stays empty: the line still loses -a
  EXPECT_EQ(commandLine(), " -t \"t\"");
}

}  // namespace
}  // namespace tallioconf
