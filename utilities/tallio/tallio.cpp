// tallio: turns stored scan files into text reports through a template.
#include <string>
#include <vector>

#include "tlrun.h"

int main(int argc, char** argv) {
  return tallio::RUNTALLIO(std::vector<std::string>(argv + 1, argv + argc));
}
