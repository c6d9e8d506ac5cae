/*
 * Starts the typesetting program as a child process with its streams on /dev/null, waits for it
 * and turns its exit status into true or a report on `err`. The child tells a missing program from
 * other failures by its exit code.
 */
#include "driver/pdflatex.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vellum {

bool pdflatex(const std::filesystem::path& doc, std::ostream& err) {
  const char* env = std::getenv("VELLUM_PDFLATEX");
  const std::string program = env && *env ? env : "pdflatex";
  std::string name = doc.filename().string();
  // With "./" in front, a name such as "-a.tex" is not read as an option.
  if (!name.empty() && name[0] == '-')
    name = "./" + name;
  const std::filesystem::path dir = doc.parent_path();
  std::vector<std::string> argv = {program, "-no-shell-escape", "-interaction=nonstopmode", "-halt-on-error", name};
  std::vector<char*> cargv;
  // The pointers lead into the strings of `argv`, which must stay unchanged until the exec.
  for (std::string& a : argv)
    cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    err << "vellum: cannot start " << program << ": " << std::strerror(errno) << '\n';
    return false;
  }
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    if (!dir.empty() && ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::execvp(cargv[0], cargv.data());
    ::_exit(errno == ENOENT ? 127 : 126);
  }
  int status = 0;
  // A signal can interrupt the wait; it is then taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The child exits with 127 when exec finds no such file.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    err << "vellum: " << program << " not found; install pdflatex or set VELLUM_PDFLATEX\n";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::filesystem::path log = doc;
    log.replace_extension(".log");
    err << "vellum: " << program << " failed on " << doc.filename().string() << "; see " << log.filename().string()
        << '\n';
    return false;
  }
  return true;
}

} // namespace vellum
