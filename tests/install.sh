#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the program and
# its man page land where they belong, and that the man page renders
# without a warning. Without groff the page cannot be rendered: the test
# says so and is skipped (status 77) once the rest has passed.
#   install.sh BUILD_DIR SOURCE_DIR
set -u
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
fail=0
[ -x "$prefix/bin/vellum" ] || { echo "bin/vellum missing"; fail=1; }
[ -f "$prefix/share/man/man1/vellum.1" ] || { echo "share/man/man1/vellum.1 missing"; fail=1; }
"$prefix/bin/vellum" --version | grep -q '^vellum ' || { echo "installed vellum does not run"; fail=1; }
if ! command -v groff >/dev/null 2>&1; then
  [ $fail = 0 ] || exit 1
  echo "skipped: the man page was not rendered (groff is not installed)"
  exit 77
fi
warnings=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 "$2/doc/vellum.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page warnings: $warnings"; fail=1; }
exit $fail
