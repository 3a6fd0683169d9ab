# Sourced by the scripts: ensure_packages PACKAGE... installs the Debian packages that are missing when run
# as root, and otherwise names them and fails.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    printf '\n==> installing %s\n' "${missing[*]}"
    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "missing Debian packages; as root run: apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

# What configuring and building the Linux program needs (GoogleTest's sources: the tests are on by default).
build_packages=(cmake ninja-build g++ googletest libgtest-dev)
