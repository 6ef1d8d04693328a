// tallioconfigform - the window "Tallio Configuration": the options of a
// tallio run on the first page, the command line built from them, and the
// output of the last run on the second page.
#ifndef TALLIOCONF_TALLIOCONFIGFORM_H
#define TALLIOCONF_TALLIOCONFIGFORM_H

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "commandline.h"
#include "prompts.h"
#include "runner.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tallioconf {

class TTallioConfig : public QWidget {
  Q_OBJECT

 public:
  // prompts answers the dialogs and messages; null means the real dialogs.
  explicit TTallioConfig(std::unique_ptr<Prompts> prompts = nullptr, QWidget* parent = nullptr);
  ~TTallioConfig() override;

  // The program a run starts: tallio beside this program's executable.
  const QString& program() const { return program_; }
  void setProgram(const QString& program) { program_ = program; }

  CommandLineOptions options() const;

  // The handlers of the controls.
  void BBrowseTemplateClick();
  void BBrowseGradexIniClick();
  void BBrowseOutputClick();
  void BBuildCommandLineClick();
  void CBAppendOutputFileChange();
  void BExecuteClick();
  void RGProcessClick();

 signals:
  // A run started by Execute has ended and its output is listed.
  void executeEnded();

 private:
  void createControls();
  void layOutConfigPage();
  void setTabOrder();
  void connectHandlers();
  void runEnded(bool started, const QStringList& lines);
  ProcessItem processItem() const;

  std::unique_ptr<Prompts> prompts_;
  TallioRunner runner_;
  QString program_;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TSConfig = nullptr;
  QWidget* TSOutput = nullptr;
  QLabel* LTemplateFile = nullptr;
  QCheckBox* CBAppendOutputFile = nullptr;
  QLineEdit* ETemplateFile = nullptr;
  QLineEdit* EOutput = nullptr;
  QLineEdit* EGradexIni = nullptr;
  QPushButton* BBrowseTemplate = nullptr;
  QPushButton* BBrowseGradexIni = nullptr;
  QPushButton* BBrowseOutput = nullptr;
  QLineEdit* EFileExt = nullptr;
  QLineEdit* ECommandLine = nullptr;
  QGroupBox* RGProcess = nullptr;
  QButtonGroup* RGProcessItems = nullptr;
  QRadioButton* RGProcessItem[3] = {};
  QPushButton* BExecute = nullptr;
  QCheckBox* CBKeepGoing = nullptr;
  QCheckBox* CBVerbose = nullptr;
  QCheckBox* CBSingleLine = nullptr;
  QLabel* LGradexIni = nullptr;
  QLabel* LOutput = nullptr;
  QLabel* LFileExt = nullptr;
  QListWidget* LBOutput = nullptr;
};

}  // namespace tallioconf

#endif
