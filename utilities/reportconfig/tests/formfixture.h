// A shown window whose dialogs and messages the test answers, with its
// controls looked up by name.
#ifndef TALLIOCONF_TESTS_FORMFIXTURE_H
#define TALLIOCONF_TESTS_FORMFIXTURE_H

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "fakeprompts.h"
#include "qtprint.h"
#include "tallioconfigform.h"

namespace tallioconf {

class FormFixture : public ::testing::Test {
 protected:
  FormFixture() : log(std::make_shared<PromptLog>()), form(std::make_unique<FakePrompts>(log)) {
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  template <typename Control>
  Control* control(const char* name) {
    auto* found = form.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
  QCheckBox* check(const char* name) { return control<QCheckBox>(name); }
  QPushButton* button(const char* name) { return control<QPushButton>(name); }
  QRadioButton* processItem(int item) {
    return control<QRadioButton>(
        QStringLiteral("RGProcessItem%1").arg(item).toLatin1().constData());
  }
  QString commandLine() { return edit("ECommandLine")->text(); }

  void type(const char* name, const QString& text) { QTest::keyClicks(edit(name), text); }
  // Clicks near the left edge, where check boxes and radio buttons have
  // their indicator whatever width the layout gives them.
  void click(QAbstractButton* target) {
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
  }

  QStringList outputLines() {
    QStringList lines;
    QListWidget* list = control<QListWidget>("LBOutput");
    for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
    return lines;
  }

  // Clicks Execute and waits for the run to end; false when it did not end
  // within the time.
  bool execute(int timeoutMs = 20000) {
    QSignalSpy ended(&form, &TTallioConfig::executeEnded);
    click(button("BExecute"));
    return ended.wait(timeoutMs);
  }

  std::shared_ptr<PromptLog> log;
  TTallioConfig form;
};

}  // namespace tallioconf

#endif
