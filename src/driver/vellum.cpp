// The program's entry: runs the conversion and alone prints how it ended
// and exits with its status.
#include <filesystem>
#include <iostream>

#include "driver/run.hpp"

int main() {
  std::error_code ec;
  vellum::Environment env{std::cin, std::cout, std::filesystem::current_path(ec), {}, {}, {}};
  const vellum::Outcome outcome = vellum::dialogue(env);
  if (outcome.status != 0 && !outcome.message.empty())
    std::cerr << outcome.message << '\n';
  return outcome.status;
}
