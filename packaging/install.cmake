# Installs the game with its desktop entry, icon, AppStream metainfo and
# manual page. The Debian package (debian/rules) installs from this, with
# the game in games/ as Debian wants.
include(GNUInstallDirs)

set(QEROVIN_INSTALL_GAMEDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Where the game is installed: relative to the prefix, or absolute")
set(QEROVIN_APPSTREAM_ID org.combat_qerovin.CombatQerovin)

execute_process(COMMAND date -u -R -d "${QEROVIN_RELEASE_DATE}"
    OUTPUT_VARIABLE QEROVIN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

set(_here ${CMAKE_CURRENT_LIST_DIR})
set(_out ${CMAKE_BINARY_DIR}/packaging)
configure_file(${_here}/combat-qerovin.metainfo.xml.in ${_out}/${QEROVIN_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${_here}/combat-qerovin.6.in ${_out}/combat-qerovin.6 @ONLY)

install(TARGETS combat-qerovin RUNTIME DESTINATION ${QEROVIN_INSTALL_GAMEDIR})
install(CODE "
set(QEROVIN_GAMEDIR \"${QEROVIN_INSTALL_GAMEDIR}\")
set(QEROVIN_DESKTOP_TEMPLATE \"${_here}/combat-qerovin.desktop.in\")
set(QEROVIN_DESKTOP_OUT \"${_out}/combat-qerovin.desktop\")
")
install(SCRIPT ${_here}/desktop-entry.cmake)
install(FILES ${_out}/combat-qerovin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_here}/combat-qerovin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_out}/${QEROVIN_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_out}/combat-qerovin.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
