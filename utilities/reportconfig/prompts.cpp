/*
 * The real dialogs behind Prompts: two fixed file-dialog setups, a modal open-file dialog built
 * from a setup, a folder chooser and an information box.
 */
#include "prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace tallioconf {

// "All Files" comes first and is therefore selected.
const FileDialogSetup kTemplateDialog{
    QStringLiteral("Select Tallio template"),
    {QStringLiteral("All Files (*)"), QStringLiteral("Text files (*.txt)")},
    QStringLiteral("scn"),
    false,
};

const FileDialogSetup kScanFilesDialog{
    QStringLiteral("Open scan files"),
    {QStringLiteral("Saved Scans (*.scn)"), QStringLiteral("All Files (*)")},
    QStringLiteral("scn"),
    true,
};

QStringList DialogPrompts::openFiles(QWidget* parent, const FileDialogSetup& setup) {
  QFileDialog dialog(parent, setup.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Both modes accept only files that already exist.
  dialog.setFileMode(setup.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setNameFilters(setup.filters);
  dialog.setDefaultSuffix(setup.defaultSuffix);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setSizeGripEnabled(true);
  // Cancelling or closing gives an empty list, which every caller treats as "do nothing".
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString DialogPrompts::existingFolder(QWidget* parent, const QString& title) {
  return QFileDialog::getExistingDirectory(parent, title);
}

void DialogPrompts::message(QWidget* parent, const QString& text) {
  // The box takes the parent window's title, or an empty title when there is no parent.
  QMessageBox::information(parent, parent != nullptr ? parent->window()->windowTitle() : QString(),
                           text);
}

}  // namespace tallioconf
