/*
 * Builds the "Tallio Configuration" window in code. The window has two tabbed pages, and every
 * control is named so tests can find it. After set-up, the template, output, Gradex.ini and
 * extension edits, the check boxes and the radio group rebuild the command-line box through
 * BBuildCommandLineClick. The browse buttons fill the edits through prompts_, so tests can answer
 * the dialogs. Execute asks for the scan files or a folder, splits the command-line box as it
 * stands, even when the user has edited it, and starts runner_; runEnded then lists the output and
 * enables Execute again.
 */
#include "tallioconfigform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "outputpaths.h"

namespace tallioconf {

namespace {

const char* const kNoTemplateMessage = "You must choose a template file first";
const char* const kExecFailedMessage = "Exec() failed!";
const char* const kOutputFolderTitle = "Select output directory";
const char* const kScanFolderTitle = "Select scan files directory";
// The index of each caption is the button id, and processItem casts that id to ProcessItem, so the
// order must match kScanFiles, kFolder and kFolderRecursive.
const char* const kProcessItems[3] = {"Individual scan file", "Entire folder",
                                      "Entire folder and sub-folders"};

// Sets the object name that tests look controls up by, then returns the control so creation and
// naming fit in one expression.
template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QLabel* LabelFor(const char* name, const char* caption, QWidget* buddy, QWidget* parent) {
  auto* label = Named(new QLabel(QString::fromLatin1(caption), parent), name);
  // The buddy makes the caption's & shortcut move focus to that edit.
  label->setBuddy(buddy);
  return label;
}

QPushButton* BrowseButton(const char* name, QWidget* parent) {
  auto* button = Named(new QPushButton(QStringLiteral("..."), parent), name);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Just wide enough for "..." plus 16 pixels of margin.
  button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
  return button;
}

}  // namespace

// A null prompts is replaced by DialogPrompts, so prompts_ is never null.
TTallioConfig::TTallioConfig(std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts ? std::move(prompts) : std::make_unique<DialogPrompts>()),
      program_(QCoreApplication::applicationDirPath() + QStringLiteral("/tallio")) {
  setObjectName(QStringLiteral("TallioConfig"));
  setWindowTitle(QStringLiteral("Tallio Configuration"));
  createControls();
  layOutConfigPage();
  setTabOrder();
  move(286, 33);
  resize(519, 350);
  setMinimumSize(360, 220);
  // Connected last, so that setting up the controls shows no message.
  connectHandlers();
}

// Destroying runner_ kills a child that is still running, and runEnded is not called for it.
TTallioConfig::~TTallioConfig() = default;

void TTallioConfig::createControls() {
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  // Created without a parent; addTab makes the tab widget their parent.
  TSConfig = Named(new QWidget, "TSConfig");
  TSOutput = Named(new QWidget, "TSOutput");
  PageControl1->addTab(TSConfig, QStringLiteral("Config"));
  PageControl1->addTab(TSOutput, QStringLiteral("Output"));
  PageControl1->setCurrentIndex(0);
  auto* windowLayout = new QVBoxLayout(this);
  windowLayout->addWidget(PageControl1);

  QWidget* page = TSConfig;
  CBAppendOutputFile =
      Named(new QCheckBox(QStringLiteral("&Append to output file"), page), "CBAppendOutputFile");
  ETemplateFile = Named(new QLineEdit(page), "ETemplateFile");
  EOutput = Named(new QLineEdit(page), "EOutput");
  EGradexIni = Named(new QLineEdit(page), "EGradexIni");
  BBrowseTemplate = BrowseButton("BBrowseTemplate", page);
  BBrowseGradexIni = BrowseButton("BBrowseGradexIni", page);
  BBrowseOutput = BrowseButton("BBrowseOutput", page);
  EFileExt = Named(new QLineEdit(page), "EFileExt");
  EFileExt->setFixedWidth(104);
  ECommandLine = Named(new QLineEdit(page), "ECommandLine");
  RGProcess = Named(new QGroupBox(QStringLiteral("Process:"), page), "RGProcess");
  // QButtonGroup is exclusive by default, so once one button is checked, one always stays checked.
  RGProcessItems = new QButtonGroup(this);
  auto* itemsLayout = new QVBoxLayout(RGProcess);
  for (int item = 0; item < 3; ++item) {
    RGProcessItem[item] = new QRadioButton(QString::fromLatin1(kProcessItems[item]), RGProcess);
    RGProcessItem[item]->setObjectName(QStringLiteral("RGProcessItem%1").arg(item));
    RGProcessItems->addButton(RGProcessItem[item], item);
    itemsLayout->addWidget(RGProcessItem[item]);
  }
  // Checked from the start so that checkedId is 0 rather than -1, which makes processItem valid
  // before the user has clicked.
  RGProcessItem[0]->setChecked(true);
  BExecute = Named(new QPushButton(QStringLiteral("Execute"), page), "BExecute");
  CBKeepGoing =
      Named(new QCheckBox(QStringLiteral("&Keep going (ignore errors)"), page), "CBKeepGoing");
  CBVerbose = Named(new QCheckBox(QStringLiteral("&Verbose mode"), page), "CBVerbose");
  CBSingleLine =
      Named(new QCheckBox(QStringLiteral("Output on Single Li&ne"), page), "CBSingleLine");
  LTemplateFile = LabelFor("LTemplateFile", "&Template File:", ETemplateFile, page);
  LGradexIni = LabelFor("LGradexIni", "Gradex.ini:", EGradexIni, page);
  LOutput = LabelFor("LOutput", "&Output:", EOutput, page);
  LFileExt = LabelFor("LFileExt", "Output file &extension:", EFileExt, page);

  LBOutput = Named(new QListWidget(TSOutput), "LBOutput");
  auto* outputLayout = new QVBoxLayout(TSOutput);
  outputLayout->addWidget(LBOutput);
}

// Rows top to bottom as the controls stand on the page; the edits stretch
// with the window and the buttons keep to the right edge.
void TTallioConfig::layOutConfigPage() {
  auto* grid = new QGridLayout(TSConfig);
  // Only the first column grows, so the edits stretch with the window while the buttons keep to
  // the right edge.
  grid->setColumnStretch(0, 1);
  int row = 0;
  grid->addWidget(LTemplateFile, row++, 0, 1, 2);
  grid->addWidget(ETemplateFile, row, 0);
  grid->addWidget(BBrowseTemplate, row++, 1, Qt::AlignRight);
  grid->addWidget(LOutput, row++, 0, 1, 2);
  grid->addWidget(EOutput, row, 0);
  grid->addWidget(BBrowseOutput, row++, 1, Qt::AlignRight);

  auto* optionsColumn = new QVBoxLayout;
  optionsColumn->addWidget(CBAppendOutputFile);
  optionsColumn->addWidget(CBSingleLine);
  optionsColumn->addWidget(LFileExt);
  optionsColumn->addWidget(EFileExt);
  optionsColumn->addStretch();
  auto* optionsRow = new QHBoxLayout;
  optionsRow->addLayout(optionsColumn);
  optionsRow->addStretch();
  optionsRow->addWidget(RGProcess);
  // The option check boxes sit on the left and the Process group on the right, with a stretch
  // between them, in one row across both columns.
  grid->addLayout(optionsRow, row++, 0, 1, 2);

  grid->addWidget(ECommandLine, row, 0);
  grid->addWidget(BExecute, row++, 1);
  auto* flagsRow = new QHBoxLayout;
  flagsRow->addWidget(CBVerbose);
  flagsRow->addStretch();
  flagsRow->addWidget(CBKeepGoing);
  grid->addLayout(flagsRow, row++, 0, 1, 2);
  grid->addWidget(LGradexIni, row++, 0, 1, 2);
  grid->addWidget(EGradexIni, row, 0);
  grid->addWidget(BBrowseGradexIni, row++, 1, Qt::AlignRight);
  // The stretch row below the last control keeps all rows at the top when the window grows.
  grid->setRowStretch(row, 1);
}

void TTallioConfig::setTabOrder() {
  QWidget* const order[] = {
      CBAppendOutputFile, ETemplateFile,    EOutput,          EGradexIni,
      BBrowseTemplate,    BBrowseGradexIni, BBrowseOutput,    EFileExt,
      ECommandLine,       RGProcessItem[0], RGProcessItem[1], RGProcessItem[2],
      BExecute,           CBKeepGoing,      CBVerbose,        CBSingleLine};
  // Each pair links one control to the next, so Tab runs through the array in order.
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TTallioConfig::connectHandlers() {
  // textChanged fires on setText as well as on typing, so every browse handler that fills an edit
  // also rebuilds the command line.
  for (QLineEdit* edit : {ETemplateFile, EOutput, EGradexIni, EFileExt})
    connect(edit, &QLineEdit::textChanged, this, &TTallioConfig::BBuildCommandLineClick);
  for (QCheckBox* box : {CBKeepGoing, CBVerbose, CBSingleLine})
    connect(box, &QCheckBox::toggled, this, &TTallioConfig::BBuildCommandLineClick);
  connect(CBAppendOutputFile, &QCheckBox::toggled, this, &TTallioConfig::CBAppendOutputFileChange);
  // idClicked fires only on user clicks, so the setChecked call during set-up triggers no rebuild.
  connect(RGProcessItems, &QButtonGroup::idClicked, this, &TTallioConfig::RGProcessClick);
  connect(BBrowseTemplate, &QPushButton::clicked, this, &TTallioConfig::BBrowseTemplateClick);
  connect(BBrowseGradexIni, &QPushButton::clicked, this, &TTallioConfig::BBrowseGradexIniClick);
  connect(BBrowseOutput, &QPushButton::clicked, this, &TTallioConfig::BBrowseOutputClick);
  connect(BExecute, &QPushButton::clicked, this, &TTallioConfig::BExecuteClick);
  connect(&runner_, &TallioRunner::ended, this, &TTallioConfig::runEnded);
}

ProcessItem TTallioConfig::processItem() const {
  // Relies on the button ids 0 to 2 matching the ProcessItem values.
  return static_cast<ProcessItem>(RGProcessItems->checkedId());
}

CommandLineOptions TTallioConfig::options() const {
  CommandLineOptions options;
  options.templateFile = ETemplateFile->text();
  options.gradexIni = EGradexIni->text();
  options.output = EOutput->text();
  options.fileExt = EFileExt->text();
  options.appendOutputFile = CBAppendOutputFile->isChecked();
  options.singleLine = CBSingleLine->isChecked();
  options.keepGoing = CBKeepGoing->isChecked();
  options.verbose = CBVerbose->isChecked();
  options.process = processItem();
  return options;
}

void TTallioConfig::BBuildCommandLineClick() {
  // The message is shown whenever a change happens while the template is empty, and the box is
  // still set, to the empty string.
  if (ETemplateFile->text().isEmpty())
    prompts_->message(this, QString::fromLatin1(kNoTemplateMessage));
  ECommandLine->setText(BuildCommandLine(options()));
  // Puts the cursor at the start so the beginning of a long line stays in view.
  ECommandLine->setCursorPosition(0);
}

void TTallioConfig::BBrowseTemplateClick() {
  const QStringList files = prompts_->openFiles(this, kTemplateDialog);
  if (files.isEmpty()) return;
  ETemplateFile->setText(files.first());
  // The extension is filled in only when the box is empty; for example, choosing "t/form.txt"
  // gives ".txt".
  if (EFileExt->text().isEmpty()) EFileExt->setText(FileExtension(files.first()));
}

void TTallioConfig::BBrowseGradexIniClick() {
  // Reuses the template dialog setup for the Gradex.ini file.
  const QStringList files = prompts_->openFiles(this, kTemplateDialog);
  if (!files.isEmpty()) EGradexIni->setText(files.first());
}

void TTallioConfig::BBrowseOutputClick() {
  if (!CBAppendOutputFile->isChecked()) {
    const QString folder = prompts_->existingFolder(this, QString::fromLatin1(kOutputFolderTitle));
    // The trailing "/" lets the append box add "report" and the extension directly.
    if (!folder.isEmpty()) EOutput->setText(FolderWithSeparator(folder));
    return;
  }
  // In append mode, an existing output file is chosen, and the extension box always takes its
  // extension.
  const QStringList files = prompts_->openFiles(this, kTemplateDialog);
  if (files.isEmpty()) return;
  EOutput->setText(files.first());
  EFileExt->setText(FileExtension(files.first()));
}

void TTallioConfig::CBAppendOutputFileChange() {
  const QString before = EOutput->text();
  // Example with extension ".txt": checking turns "out/" into "out/report.txt"; unchecking turns
  // "out/report.txt" back into "out/".
  EOutput->setText(CBAppendOutputFile->isChecked() ? AppendReportName(before, EFileExt->text())
                                                   : FolderPart(before));
  // -a comes and goes with the box even when the output box stays as it was.
  if (EOutput->text() == before) BBuildCommandLineClick();
}

// The recursive item adds or removes -r.
void TTallioConfig::RGProcessClick() { BBuildCommandLineClick(); }

void TTallioConfig::BExecuteClick() {
  QStringList inputs;
  // Individual files become one argument each. In the folder modes, only the folder is passed, and
  // -r in the command line decides whether sub-folders are included.
  if (processItem() == ProcessItem::kScanFiles) {
    inputs = prompts_->openFiles(this, kScanFilesDialog);
  } else {
    const QString folder = prompts_->existingFolder(this, QString::fromLatin1(kScanFolderTitle));
    if (!folder.isEmpty()) inputs << folder;
  }
  // A cancelled dialog starts nothing and leaves Execute enabled.
  if (inputs.isEmpty()) return;
  // Stays disabled until runEnded, so only one run is started from the window at a time.
  BExecute->setEnabled(false);
  runner_.start(program_, ExecuteArguments(ECommandLine->text(), inputs));
}

void TTallioConfig::runEnded(bool started, const QStringList& lines) {
  // The previous run's output is replaced. When the start failed, lines is empty and the list ends
  // up empty.
  LBOutput->clear();
  LBOutput->addItems(lines);
  BExecute->setEnabled(true);
  if (!started) prompts_->message(this, QString::fromLatin1(kExecFailedMessage));
  // Emitted after the list is filled, so listeners see the new output.
  emit executeEnded();
}

}  // namespace tallioconf
