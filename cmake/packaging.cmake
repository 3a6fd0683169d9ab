# Install rules and the packages: a .zip for 64-bit Windows, a .tar.gz and a .deb for Linux.
# Components: cli is the program with its documents; license is LICENSE, which the .deb replaces by its
# copyright file; deb holds that file and the Debian changelog; devnode is the stand-in node, for
# development only. A plain install (cmake --install) takes cli and license, as the archives do.
include(GNUInstallDirs)
set(WDMR_NOTICES ${PROJECT_SOURCE_DIR}/doc/third-party-notices.txt)

if(WIN32)
  # The Windows archive is flat, its text files named so that a double click opens them.
  set(WDMR_INSTALL_BINDIR .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT cli)
  install(FILES ${WDMR_NOTICES} DESTINATION . RENAME THIRD-PARTY-NOTICES.txt COMPONENT cli)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT license)
else()
  set(WDMR_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(docdir ${CMAKE_INSTALL_DATADIR}/doc/wdmr-cli)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${docdir} COMPONENT cli)
  install(FILES ${WDMR_NOTICES} DESTINATION ${docdir} RENAME THIRD-PARTY-NOTICES COMPONENT cli)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${docdir} COMPONENT license)

  # The page carries the version; Debian wants it compressed, without a timestamp in the gzip header.
  configure_file(${PROJECT_SOURCE_DIR}/doc/wdmr-cli.1 ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1 @ONLY)
  set(WDMR_MAN_PAGE ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1.gz)
  add_custom_command(OUTPUT ${WDMR_MAN_PAGE}
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1 > ${WDMR_MAN_PAGE}
    DEPENDS ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1
    VERBATIM)
  add_custom_target(wdmr_man_page ALL DEPENDS ${WDMR_MAN_PAGE})
  install(FILES ${WDMR_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)

  # The shell completions, where bash-completion, zsh and fish look for them. zsh searches site-functions
  # under /usr/local; Debian's zsh reads a package's from vendor-completions instead.
  set(WDMR_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions CACHE STRING
    "Folder of the zsh completion, under the install prefix")
  foreach(file IN LISTS WDMR_COMPLETION_FILES)
    file(RELATIVE_PATH relative ${PROJECT_BINARY_DIR}/share ${file})
    get_filename_component(folder ${relative} DIRECTORY)
    if(folder STREQUAL "zsh/site-functions")
      set(destination ${WDMR_ZSH_COMPLETION_DIR})
    else()
      set(destination ${CMAKE_INSTALL_DATADIR}/${folder})
    endif()
    install(FILES ${file} DESTINATION ${destination} COMPONENT cli)
  endforeach()

  # The .deb's copyright file (machine-readable: the licence as LICENSE states it, and what the program
  # links) and its changelog, dated like everything else by SOURCE_DATE_EPOCH when it is set.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(WDMR_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
  string(REGEX REPLACE "^Copyright \\(c\\) " "" WDMR_COPYRIGHT_HOLDER "${WDMR_COPYRIGHT}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license "${license}")
  set(WDMR_LICENSE_BODY " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
  string(TIMESTAMP WDMR_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${PROJECT_SOURCE_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  set(changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
    VERBATIM)
  add_custom_target(wdmr_debian_changelog ALL DEPENDS ${changelog})
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${changelog} DESTINATION ${docdir}
    COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME wdmr-cli COMPONENT deb EXCLUDE_FROM_ALL)
endif()

install(TARGETS wdmr-cli RUNTIME DESTINATION ${WDMR_INSTALL_BINDIR} COMPONENT cli)
if(NOT WIN32)
  # A stripped program also loses .comment, the compilers' version stamps, as Debian's strip step does.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wdmr-cli\" COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT cli)
endif()
install(TARGETS wdmr-devnode RUNTIME DESTINATION ${WDMR_INSTALL_BINDIR} COMPONENT devnode EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME wdmr-cli)
set(CPACK_PACKAGE_VENDOR ${WDMR_VENDOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${WDMR_SUMMARY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The archives hold what a plain install puts in place; the .deb its own set of components, and the install
# tree itself rather than one folder named after the package.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_per_generator.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL cli deb)
endif()
]=])
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WDMR_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Depends comes from the program's own NEEDED entries and symbol versions, by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The synopsis is the summary; this is the long description under it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Each run of wdmr-cli makes one JSON-RPC call to a Wendmoor node on the
same machine: it finds the node's data directory, authenticates with the token
the node keeps in its cookie file there, and prints the call's result as
indented JSON, so that it pipes cleanly into other tools. Failures go to
standard error with a non-zero exit status. Completions for bash, zsh and fish
are included.")
endif()
include(CPack)
