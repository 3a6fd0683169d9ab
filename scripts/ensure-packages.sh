# shellcheck shell=sh
# Sourced by the scripts (POSIX sh): ensure_packages PACKAGE... installs the Debian packages that are missing
# when run as root, and otherwise names them and fails.
ensure_packages() (
  missing=""
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $package"
  done
  [ -z "$missing" ] && exit 0
  if [ "$(id -u)" -eq 0 ]; then
    printf '\n==> installing%s\n' "$missing"
    # shellcheck disable=SC2086 # one word per package
    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
  else
    echo "missing Debian packages; as root run: apt-get install -y$missing" >&2
    exit 1
  fi
)

# What configuring and building the Linux program needs (GoogleTest's sources: the tests are on by default).
# shellcheck disable=SC2034 # read by the scripts that source this file
build_packages="cmake ninja-build g++ googletest libgtest-dev"
