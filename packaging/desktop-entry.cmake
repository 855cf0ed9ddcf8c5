# Writes the desktop entry at install time, when the prefix is known at last
# (cmake --install --prefix changes it), so that Exec names the installed
# game by its absolute path and the entry works whatever the desktop's PATH.
# Set before: QEROVIN_GAMEDIR, QEROVIN_DESKTOP_TEMPLATE, QEROVIN_DESKTOP_OUT.
if(IS_ABSOLUTE "${QEROVIN_GAMEDIR}")
    set(game "${QEROVIN_GAMEDIR}/combat-qerovin")
else()
    set(game "${CMAKE_INSTALL_PREFIX}/${QEROVIN_GAMEDIR}/combat-qerovin")
endif()
get_filename_component(game "${game}" ABSOLUTE)
if(game MATCHES "[\n\r]")
    message(FATAL_ERROR "the game's path holds a line break, which a desktop entry cannot name: ${game}")
endif()

# The Desktop Entry rules: a path with a reserved character is quoted, and
# within the quotes " ` $ \ take a backslash; then the value itself escapes
# each backslash, and % is doubled so it is no field code.
set(exec "${game}")
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")

set(QEROVIN_DESKTOP_EXEC "${exec}")
configure_file("${QEROVIN_DESKTOP_TEMPLATE}" "${QEROVIN_DESKTOP_OUT}" @ONLY)
