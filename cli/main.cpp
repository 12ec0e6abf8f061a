// zladder: the suite as one non-interactive command.
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"
#include "common/standard_output.h"
#include "server/page_server.h"

int main(int argc, char** argv) {
  zl::report_closed_output();
  const std::vector<std::string> args(argv, argv + argc);
  zl::StandardOutputBuffer buffer;
  std::ostream out(&buffer);
  const int status = zl::run_zladder(args, out, std::cerr, zl::serve_pages);
  out.flush();
  if (buffer.error() != 0) {
    std::cerr << "zladder: " << zl::output_failure_line(buffer.error()) << "\n";
    return 1;
  }
  return status;
}
