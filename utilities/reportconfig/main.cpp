// tallioconf - a window that builds tallio's command line, runs tallio and
// lists what it wrote.
#include <QApplication>

#include "tallioconfigform.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tallioconf::TTallioConfig TallioConfig;
  TallioConfig.show();
  return application.exec();
}
