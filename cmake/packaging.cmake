# Install rules and the packages: a .zip for 64-bit Windows, a .tar.gz and a .deb for Linux.
include(GNUInstallDirs)

if(WIN32)
  # The Windows archive is flat: the program, its README and its licence side by side.
  set(WDMR_INSTALL_BINDIR .)
  set(WDMR_INSTALL_DOCDIR .)
else()
  set(WDMR_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(WDMR_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/wdmr-cli)

  # The page carries the version; Debian wants it compressed, without a timestamp in the gzip header.
  configure_file(${PROJECT_SOURCE_DIR}/doc/wdmr-cli.1 ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1 @ONLY)
  set(WDMR_MAN_PAGE ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1.gz)
  add_custom_command(OUTPUT ${WDMR_MAN_PAGE}
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1 > ${WDMR_MAN_PAGE}
    DEPENDS ${PROJECT_BINARY_DIR}/doc/wdmr-cli.1
    VERBATIM)
  add_custom_target(wdmr_man_page ALL DEPENDS ${WDMR_MAN_PAGE})
  install(FILES ${WDMR_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)

  # The shell completions, where bash-completion, zsh and fish look for them.
  foreach(file IN LISTS WDMR_COMPLETION_FILES)
    file(RELATIVE_PATH relative ${PROJECT_BINARY_DIR}/share ${file})
    get_filename_component(folder ${relative} DIRECTORY)
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/${folder} COMPONENT cli)
  endforeach()
endif()

install(TARGETS wdmr-cli RUNTIME DESTINATION ${WDMR_INSTALL_BINDIR} COMPONENT cli)
install(TARGETS wdmr-devnode RUNTIME DESTINATION ${WDMR_INSTALL_BINDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${WDMR_INSTALL_DOCDIR} COMPONENT cli)

set(CPACK_PACKAGE_NAME wdmr-cli)
set(CPACK_PACKAGE_VENDOR ${WDMR_VENDOR})
set(CPACK_PACKAGE_CONTACT ${WDMR_VENDOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${WDMR_SUMMARY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Packages hold the cli component only: the development component (the stand-in node) stays out.
set(CPACK_COMPONENTS_ALL cli)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# Archives unpack into one folder named after the package; a .deb holds the install tree itself.
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_per_generator.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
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
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Wendmoor node RPC client
 wdmr-cli makes one JSON-RPC call to a Wendmoor node on the same machine,
 authenticated with the node's cookie, and prints the call's result as
 indented JSON.")
endif()
include(CPack)
