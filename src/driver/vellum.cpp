// The program's entry: hands its arguments, streams and working directory
// to the conversion core and exits with the status the core reports.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "driver/cli.hpp"

int main(int argc, char** argv) {
  std::error_code ec;
  vellum::Environment env{std::cin, std::cout, std::filesystem::current_path(ec), {}, {}, {}};
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vellum::cli(args, env, std::cerr);
}
