# What an installed Quorl needs at run time, in the standard layout: the
# program in bin/, its own files in share/quorl/ (where the program looks
# first, relative to its binary), and what the desktop reads: the entry with
# its link schemes, the icon, the software centre's description and the
# manual page. A Debian package is made from the same rules (scripts/package).

set(resources ${PROJECT_SOURCE_DIR}/resources)
set(quorl_data ${CMAKE_INSTALL_DATADIR}/quorl)

install(TARGETS quorl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The Claude bridge runs with the packages scripts/setup installed beside it.
# The Claude program the agent SDK brings for this machine (a third of a
# gigabyte, keeping its execute bit) is a component of its own, which the
# install test leaves out: the bridge's handshake needs only the SDK. The
# symbols and fonts are compiled into the program.
install(DIRECTORY ${resources}/ClaudeBridge ${resources}/ProjectTools ${resources}/Agents ${resources}/Help
  DESTINATION ${quorl_data} USE_SOURCE_PERMISSIONS
  PATTERN package-lock.json EXCLUDE
  PATTERN claude-agent-sdk-linux-* EXCLUDE)
file(GLOB claude_programs ${resources}/ClaudeBridge/node_modules/@anthropic-ai/claude-agent-sdk-linux-*)
install(DIRECTORY ${claude_programs} DESTINATION ${quorl_data}/ClaudeBridge/node_modules/@anthropic-ai
  USE_SOURCE_PERMISSIONS COMPONENT claude)
file(GLOB help_diagrams ${resources}/HelpDiagram-*.png)
install(FILES ${help_diagrams} DESTINATION ${quorl_data})
# The packaged Node.js runtime, where the build was given one; the program
# tries it after every folder of the search path.
set(QUORL_NODE_RUNTIME "" CACHE FILEPATH "A Node.js program to ship as the packaged runtime")
if(QUORL_NODE_RUNTIME)
  install(PROGRAMS ${QUORL_NODE_RUNTIME} DESTINATION ${quorl_data}/bin RENAME node)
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
# with no display.
find_program(QUORL_HELP2MAN help2man REQUIRED)
set(manual_page ${CMAKE_BINARY_DIR}/quorl.1)
add_custom_command(OUTPUT ${manual_page}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0
    ${QUORL_HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${PROJECT_DESCRIPTION}
    --output=${manual_page} $<TARGET_FILE:quorl>
  DEPENDS quorl
  COMMENT "Writing the manual page from quorl --help"
  VERBATIM)
add_custom_target(quorl_manual_page ALL DEPENDS ${manual_page})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. Its library dependencies are read off the binaries;
# git is run by the program, Node.js runs the bridge and the matcher unless
# the package brings its own, and the Wayland platform lets it run natively
# in a Wayland session.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorl)
set(CPACK_PACKAGE_VENDOR Quorl)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorl <hello@quorl.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorl.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "git, libqt6svg6, qt6-image-formats-plugins")
if(NOT QUORL_NODE_RUNTIME)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", nodejs (>= 20)")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, gnome-keyring")
include(CPack)
