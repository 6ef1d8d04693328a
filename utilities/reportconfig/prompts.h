// prompts - the file and folder dialogs and the message box of the window,
// behind one interface so that tests can answer them.
#ifndef TALLIOCONF_PROMPTS_H
#define TALLIOCONF_PROMPTS_H

#include <QString>
#include <QStringList>

class QWidget;

namespace tallioconf {

struct FileDialogSetup {
  QString title;
  QStringList filters;  // Qt filter strings, the first one selected
  QString defaultSuffix;
  bool multipleFiles;  // every chosen file must exist either way
};

// Serves the template, the core configuration file and, when appending, the
// output file.
extern const FileDialogSetup kTemplateDialog;
extern const FileDialogSetup kScanFilesDialog;

class Prompts {
 public:
  virtual ~Prompts() = default;
  // The chosen files in order; empty when the dialog was cancelled.
  virtual QStringList openFiles(QWidget* parent, const FileDialogSetup& setup) = 0;
  // The chosen folder; empty when cancelled.
  virtual QString existingFolder(QWidget* parent, const QString& title) = 0;
  // A modal message.
  virtual void message(QWidget* parent, const QString& text) = 0;
};

// The real dialogs.
class DialogPrompts : public Prompts {
 public:
  QStringList openFiles(QWidget* parent, const FileDialogSetup& setup) override;
  QString existingFolder(QWidget* parent, const QString& title) override;
  void message(QWidget* parent, const QString& text) override;
};

}  // namespace tallioconf

#endif
