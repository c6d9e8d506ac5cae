// The program's entry: hands its arguments, streams and working directory
// to the conversion core and exits with the status the core reports.
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "driver/cli.hpp"

namespace {

// SIGIO, which the phase-name table's watch raises at each event on its
// file, counted.
std::atomic<unsigned> changes{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

void onchange(int) {
  changes.fetch_add(1, std::memory_order_relaxed);
}

// Takes SIGIO when nothing else does (its disposition is the default one).
bool takesigio() {
  struct sigaction old {};
  if (::sigaction(SIGIO, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL)
    return false;
  struct sigaction act {};
  act.sa_handler = onchange;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  return ::sigaction(SIGIO, &act, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  vellum::Environment env{std::cin, std::cout, std::filesystem::current_path(ec), {}, {}, {}};
  if (takesigio())
    env.tablechanges = &changes;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vellum::cli(args, env, std::cerr);
}
