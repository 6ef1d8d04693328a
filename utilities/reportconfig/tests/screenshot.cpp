// Shows the window on the X display, with its boxes filled in, and saves a
// picture of each page into the folder given, so that the layout can be
// looked at.  Fails when a picture is blank or cannot be saved.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <memory>

#include "prompts.h"
#include "tallioconfigform.h"

namespace {

// Answers every dialog as cancelled without showing anything, so nothing blocks the pictures.
class NoPrompts : public tallioconf::Prompts {
 public:
  QStringList openFiles(QWidget*, const tallioconf::FileDialogSetup&) override { return {}; }
  QString existingFolder(QWidget*, const QString&) override { return {}; }
  void message(QWidget*, const QString&) override {}
};

// A failed grab, or one where every fourth pixel in each direction matches the top-left one,
// counts as blank.
bool HasContent(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4)
      if (image.pixel(x, y) != first) return true;
  return false;
}

bool Save(tallioconf::TTallioConfig& form, const QString& path) {
  // Gives the window 100 ms to paint before the grab.
  QTest::qWait(100);
  const QImage image = form.screen()->grabWindow(form.winId()).toImage();
  if (!HasContent(image) || !image.save(path)) {
    std::fprintf(stderr, "could not take a picture into %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s: %d x %d\n", qPrintable(path), image.width(), image.height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 on wrong usage, and with 1 when the window never shows or a picture fails.
  if (argc != 2) {
    std::fprintf(stderr, "usage: tallioconf_screenshot <folder>\n");
    return 2;
  }
  QApplication application(argc, argv);
  tallioconf::TTallioConfig form(std::make_unique<NoPrompts>());
  form.findChild<QLineEdit*>("ETemplateFile")->setText("/usr/share/tallio/templates/report.txt");
  form.findChild<QLineEdit*>("EOutput")->setText("/home/user/reports/");
  form.findChild<QLineEdit*>("EFileExt")->setText(".txt");
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool saved = Save(form, folder + "/tallioconf-config.png");
  auto* list = form.findChild<QListWidget*>("LBOutput");
  // Fills the output list with 31 lines so the Output page has content to show.
  for (int i = 1; i <= 30; ++i) list->addItem(QStringLiteral("report line %1").arg(i));
  list->addItem("tallio exited with code 0");
  form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
  // The second picture is taken even if the first failed, and "&& saved" keeps an earlier failure.
  saved = Save(form, folder + "/tallioconf-output.png") && saved;
  return saved ? 0 : 1;
}
