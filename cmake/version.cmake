# The one version of the program is project(VERSION) in the top-level CMakeLists.txt.
# Code reads it from wdmr_version.h through the interface library wdmr_version; the packages and the Windows
# version resource read PROJECT_VERSION.
set(WDMR_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${WDMR_GENERATED_DIR}/wdmr_version.h @ONLY)
add_library(wdmr_version INTERFACE)
target_include_directories(wdmr_version INTERFACE ${WDMR_GENERATED_DIR})

# Who makes the program and what it is, for the packages and the Windows version resource.
set(WDMR_VENDOR "The wdmr-cli developers")
set(WDMR_SUMMARY "Wendmoor node RPC client")
# "Copyright (c) YEAR HOLDER", as LICENSE states it: for the version resource and the Debian copyright file.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE WDMR_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
# Whoever makes a .deb names themselves here (scripts/package.sh passes $WDMR_MAINTAINER on).
set(WDMR_MAINTAINER "${WDMR_VENDOR} <wdmr-cli@wendmoor.invalid>" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")
