// Answers the window's dialogs from queued answers and records what the
// window asked and said.
#ifndef TALLIOCONF_TESTS_FAKEPROMPTS_H
#define TALLIOCONF_TESTS_FAKEPROMPTS_H

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

#include "prompts.h"

namespace tallioconf {

// Shared between the test and the fake. The test queues answers before an action and reads the
// records after it: one entry per dialog shown, in order.
struct PromptLog {
  std::deque<QStringList> fileAnswers;  // an empty list cancels
  std::deque<QString> folderAnswers;    // an empty text cancels
  std::vector<QString> fileDialogTitles;
  std::vector<QStringList> fileDialogFilters;
  std::vector<bool> fileDialogMultiple;
  std::vector<QString> folderDialogTitles;
  QStringList messages;
};

// Stands in for the dialogs without opening any window. Each call records its setup and then takes
// the next queued answer.
class FakePrompts : public Prompts {
 public:
  explicit FakePrompts(std::shared_ptr<PromptLog> log) : log_(std::move(log)) {}

  QStringList openFiles(QWidget*, const FileDialogSetup& setup) override {
    log_->fileDialogTitles.push_back(setup.title);
    log_->fileDialogFilters.push_back(setup.filters);
    log_->fileDialogMultiple.push_back(setup.multipleFiles);
    return Take(log_->fileAnswers);
  }
  QString existingFolder(QWidget*, const QString& title) override {
    log_->folderDialogTitles.push_back(title);
    return Take(log_->folderAnswers);
  }
  void message(QWidget*, const QString& text) override { log_->messages << text; }

 private:
  template <typename T>
  static T Take(std::deque<T>& answers) {
    // With nothing queued the call answers as a cancel would, so an unplanned dialog never blocks
    // the test.
    if (answers.empty()) return {};
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }

  // Shared, so the test keeps reading the log after the fake has been handed to the window.
  std::shared_ptr<PromptLog> log_;
};

}  // namespace tallioconf

#endif
