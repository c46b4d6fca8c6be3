# What an installed Quorl needs at run time, in the standard layout: the
# program in bin/, what is the same on every machine in share/quorl/ (the
# matcher script, the role skills, the help), the machine's own programs in
# lib/quorl/ (the Claude bridge, whose packages bring native programs, and
# the packaged Node.js), both found relative to the binary, and what the
# desktop reads: the entry with its link schemes, the icon, the software
# centre's description and the manual page. A Debian package is made from
# the same rules (scripts/package).

set(resources ${PROJECT_SOURCE_DIR}/resources)
set(quorl_data ${CMAKE_INSTALL_DATADIR}/quorl)
# Debian keeps a program's private architecture-dependent files in
# lib/<package>, outside the multiarch library folder.
set(quorl_programs lib/quorl)

install(TARGETS quorl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${resources}/ProjectTools ${resources}/Agents ${resources}/Help
  DESTINATION ${quorl_data} USE_SOURCE_PERMISSIONS)
file(GLOB help_diagrams ${resources}/HelpDiagram-*.png)
install(FILES ${help_diagrams} DESTINATION ${quorl_data})

# The Claude bridge runs with the packages scripts/setup installed beside it,
# without what a running program never reads: the packages' documentation,
# tests, examples, command-line programs, type declarations, source maps,
# and the configurations of their authors' tools. The Claude program the
# agent SDK brings for this machine (a third of a gigabyte, keeping its
# execute bit) is a component of its own, which the install test leaves
# out: the bridge's handshake needs only the SDK. The symbols and fonts are
# compiled into the program.
set(unread_package_files
  PATTERN package-lock.json EXCLUDE
  PATTERN .package-lock.json EXCLUDE
  REGEX "/node_modules/(.*/)?\\.[^/]*$" EXCLUDE
  REGEX "/node_modules/(.*/)?(test|tests|__tests__|example|examples|doc|docs|bin)$" EXCLUDE
  REGEX "/node_modules/.*\\.(md|markdown|d\\.ts|d\\.mts|d\\.cts|map)$" EXCLUDE
  REGEX "/node_modules/(.*/)?(LICEN[CS]E|licen[cs]e|COPYING|AUTHORS|CHANGELOG|HISTORY)[^/]*$" EXCLUDE
  REGEX "/node_modules/(.*/)?(tsconfig[^/]*\\.json|Makefile)$" EXCLUDE)
# Node runs every script of the bridge, so none keeps an execute bit that
# would ask for a node of its own.
install(DIRECTORY ${resources}/ClaudeBridge DESTINATION ${quorl_programs}
  PATTERN .gitignore EXCLUDE
  ${unread_package_files}
  PATTERN claude-agent-sdk-linux-* EXCLUDE)
file(GLOB claude_programs ${resources}/ClaudeBridge/node_modules/@anthropic-ai/claude-agent-sdk-linux-*)
install(DIRECTORY ${claude_programs} DESTINATION ${quorl_programs}/ClaudeBridge/node_modules/@anthropic-ai
  USE_SOURCE_PERMISSIONS COMPONENT claude ${unread_package_files})
# The packaged Node.js runtime, where the build was given one; the program
# tries it after every folder of the search path. A stripping install
# (the package's) strips it as it strips the program.
set(QUORL_NODE_RUNTIME "" CACHE FILEPATH "A Node.js program to ship as the packaged runtime")
if(QUORL_NODE_RUNTIME)
  install(PROGRAMS ${QUORL_NODE_RUNTIME} DESTINATION ${quorl_programs}/bin RENAME node)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND ${CMAKE_STRIP} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${quorl_programs}/bin/node\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# The desktop entry names the binary where this install puts it, known
# only when installing: a packager's staging folder is not part of it.
install(CODE "
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/desktop-entry
      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorl\"
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/quorl.desktop COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL ${CMAKE_BINARY_DIR}/quorl.desktop
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")")

foreach(size IN LISTS QUORL_ICON_SIZES)
  install(FILES ${resources}/AppIcon/quorl-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorl.png)
endforeach()
install(FILES ${resources}/AppIcon/quorl.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${resources}/quorl.metainfo.xml ${CMAKE_BINARY_DIR}/app.quorl.Quorl.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/app.quorl.Quorl.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page is the program's own help and version, as it prints them
# with no display, with the sections a person looks for besides (signing
# in, the environment, the files), compressed as Debian keeps manual pages.
find_program(QUORL_HELP2MAN help2man REQUIRED)
find_program(QUORL_GZIP gzip REQUIRED)
set(manual_page ${CMAKE_BINARY_DIR}/quorl.1)
set(manual_sections ${resources}/Debian/quorl.h2m)
add_custom_command(OUTPUT ${manual_page}.gz
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0
    ${QUORL_HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${PROJECT_DESCRIPTION}
    --include=${manual_sections} --output=${manual_page} $<TARGET_FILE:quorl>
  COMMAND ${QUORL_GZIP} -9nf ${manual_page}
  DEPENDS quorl ${manual_sections}
  COMMENT "Writing the manual page from quorl --help"
  VERBATIM)
add_custom_target(quorl_manual_page ALL DEPENDS ${manual_page}.gz)
install(FILES ${manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What Debian asks of every package's documentation folder: the copyright
# of everything the package brings, read at install time from the bundled
# packages' own licence fields and files, and the changelog.
set(QUORL_MAINTAINER "Quorl <hello@quorl.app>")
execute_process(COMMAND date -u -R -d ${QUORL_RELEASE_DATE} OUTPUT_VARIABLE QUORL_CHANGELOG_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(changelog ${CMAKE_BINARY_DIR}/changelog)
configure_file(${resources}/Debian/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${QUORL_GZIP} -9nkf ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(quorl_changelog ALL DEPENDS ${changelog}.gz)
set(quorl_doc ${CMAKE_INSTALL_DATADIR}/doc/quorl)
install(FILES ${changelog}.gz DESTINATION ${quorl_doc})
set(runtime_package "")
if(QUORL_NODE_RUNTIME)
  cmake_path(GET QUORL_NODE_RUNTIME PARENT_PATH runtime_package)
  cmake_path(GET runtime_package PARENT_PATH runtime_package)
endif()
install(CODE "
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/debian-copyright
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${quorl_doc}/copyright\"
      \"\${CMAKE_INSTALL_PREFIX}/${quorl_programs}\" ${resources}/ClaudeBridge/node_modules ${runtime_package}
    COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${resources}/Debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME quorl)

# The Debian package. Its library dependencies are read off the binaries;
# git is run by the program, Node.js runs the bridge and the matcher unless
# the package brings its own, and the Wayland platform lets it run natively
# in a Wayland session. Its binaries are stripped, without a package of
# their debug information.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorl)
set(CPACK_PACKAGE_VENDOR Quorl)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# The extended description, in lines Debian's tools show unwrapped.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorl is a desktop application for running AI coding agents (Claude and"
  "Codex) on the software projects on your machine and steering their work"
  "from idea to release. For each project it keeps a lifecycle record of ideas,"
  "epics, stories, tests and releases, answers the agents' tool calls from that"
  "record, and runs a work queue that picks up the next piece of work by itself.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorl.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt libraries the program links, the SVG one among them, come from
# shlibdeps; only what it loads or runs without linking is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "git, qt6-image-formats-plugins")
if(NOT QUORL_NODE_RUNTIME)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", nodejs (>= 20)")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, gnome-keyring")
include(CPack)
