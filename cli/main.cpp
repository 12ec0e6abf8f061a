// zladder: the suite as one non-interactive command.
#include <iostream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return zl::run_zladder(args, std::cout, std::cerr);
}
