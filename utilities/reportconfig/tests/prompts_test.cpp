// The real dialogs and message box, looked at while they are open and then
// closed by the test.
#include "prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "qtprint.h"

namespace tallioconf {
namespace {

// Runs look on the modal dialog as soon as it is open.
void WhenModalOpens(std::function<void(QWidget*)> look) {
  // Polls every 10 ms because the dialog's own loop blocks the caller; the timer fires inside that
  // loop. Once a modal widget appears the timer stops and deletes itself, so one call handles one
  // dialog.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, look] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    poll->stop();
    poll->deleteLater();
    look(modal);
  });
  poll->start(10);
}

struct SeenFileDialog {
  QString title;
  QStringList filters;
  QString defaultSuffix;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QFileDialog::ViewMode view = QFileDialog::List;
};

// Arms the poller before the blocking call. The lambda records what the dialog shows and rejects
// it, so openFiles returns its cancel answer into chosen.
SeenFileDialog OpenAndCancel(const FileDialogSetup& setup, QStringList* chosen) {
  SeenFileDialog seen;
  WhenModalOpens([&seen](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->defaultSuffix(),
            dialog->fileMode(), dialog->viewMode()};
    dialog->reject();
  });
  DialogPrompts prompts;
  *chosen = prompts.openFiles(nullptr, setup);
  return seen;
}

TEST(DialogPromptsTest, TemplateDialogTakesOneExistingFile) {
  // Starts non-empty so the test can see that a rejected dialog empties it.
  QStringList chosen = {"not cancelled"};
  const SeenFileDialog seen = OpenAndCancel(kTemplateDialog, &chosen);
  EXPECT_EQ(seen.title, "Select Tallio template");
  EXPECT_EQ(seen.filters, QStringList({"All Files (*)", "Text files (*.txt)"}));
  EXPECT_EQ(seen.defaultSuffix, "scn");
  EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
  EXPECT_EQ(seen.view, QFileDialog::Detail);
  EXPECT_TRUE(chosen.isEmpty());
}

TEST(DialogPromptsTest, ScanFilesDialogTakesSeveralExistingFiles) {
  QStringList chosen = {"not cancelled"};
  const SeenFileDialog seen = OpenAndCancel(kScanFilesDialog, &chosen);
  EXPECT_EQ(seen.title, "Open scan files");
  EXPECT_EQ(seen.filters, QStringList({"Saved Scans (*.scn)", "All Files (*)"}));
  EXPECT_EQ(seen.mode, QFileDialog::ExistingFiles);
  EXPECT_TRUE(chosen.isEmpty());
}

TEST(DialogPromptsTest, FolderDialogAndMessage) {
  QString title;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  WhenModalOpens([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    mode = dialog->fileMode();
    dialog->reject();
  });
  DialogPrompts prompts;
  // A rejected folder dialog answers an empty text, and it is opened in directory mode with the
  // given title.
  EXPECT_EQ(prompts.existingFolder(nullptr, "Select output directory"), "");
  EXPECT_EQ(title, "Select output directory");
  EXPECT_EQ(mode, QFileDialog::Directory);

  QString text;
  WhenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    box->accept();
  });
  // The message box is looked at while open and then accepted, so message returns.
  prompts.message(nullptr, "You must choose a template file first");
  EXPECT_EQ(text, "You must choose a template file first");
}

}  // namespace
}  // namespace tallioconf
