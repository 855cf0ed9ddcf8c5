# Finds raylib 5.5 or later and makes it the target `raylib`.
#
# An installed raylib is preferred (CMake package or pkg-config); only when
# there is none is the one that scripts/setup.sh builds from Debian's source
# packages used, from QEROVIN_DEPS_PREFIX.
set(QEROVIN_DEPS_PREFIX "$ENV{COMBAT_QEROVIN_DEPS}" CACHE PATH "Where scripts/setup.sh builds raylib")
if(NOT QEROVIN_DEPS_PREFIX)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(QEROVIN_DEPS_PREFIX "$ENV{XDG_CACHE_HOME}/combat-qerovin/deps" CACHE PATH "" FORCE)
    else()
        set(QEROVIN_DEPS_PREFIX "$ENV{HOME}/.cache/combat-qerovin/deps" CACHE PATH "" FORCE)
    endif()
endif()

find_package(raylib 5.5 CONFIG QUIET)
if(NOT raylib_FOUND)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(RAYLIB_PC QUIET IMPORTED_TARGET raylib>=5.5)
    endif()
    if(RAYLIB_PC_FOUND)
        add_library(raylib INTERFACE IMPORTED)
        target_link_libraries(raylib INTERFACE PkgConfig::RAYLIB_PC)
        message(STATUS "raylib ${RAYLIB_PC_VERSION}: installed (pkg-config)")
        return()
    endif()
    find_package(raylib 5.5 CONFIG QUIET PATHS "${QEROVIN_DEPS_PREFIX}" NO_DEFAULT_PATH)
endif()
if(NOT raylib_FOUND)
    message(FATAL_ERROR "raylib 5.5 or later was not found. Run scripts/setup.sh, which "
                        "builds it from Debian's source packages into ${QEROVIN_DEPS_PREFIX}.")
endif()
message(STATUS "raylib ${raylib_VERSION}: ${raylib_DIR}")

# A static raylib built on an external GLFW does not record that GLFW, nor
# what GLFW needs; add them.
get_target_property(_raylib_type raylib TYPE)
if(_raylib_type STREQUAL "STATIC_LIBRARY")
    find_package(glfw3 3.3 CONFIG QUIET PATHS "${QEROVIN_DEPS_PREFIX}")
    find_package(Threads REQUIRED)
    find_package(OpenGL QUIET)
    if(TARGET glfw)
        target_link_libraries(raylib INTERFACE glfw)
    endif()
    if(TARGET OpenGL::GL)
        target_link_libraries(raylib INTERFACE OpenGL::GL)
    endif()
    target_link_libraries(raylib INTERFACE Threads::Threads ${CMAKE_DL_LIBS} m)
endif()
