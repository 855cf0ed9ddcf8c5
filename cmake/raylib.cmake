# Finds raylib 5.5 or later and makes it the target `raylib`, and the GLFW
# it is built on, the target `glfw`.
#
# An installed raylib is preferred (CMake package or pkg-config), with the
# installed GLFW; only when there is none are the ones that
# scripts/setup.sh builds from Debian's source packages used, both from
# QEROVIN_DEPS_PREFIX.
set(QEROVIN_DEPS_PREFIX "$ENV{COMBAT_QEROVIN_DEPS}" CACHE PATH "Where scripts/setup.sh builds raylib")
if(NOT QEROVIN_DEPS_PREFIX)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(QEROVIN_DEPS_PREFIX "$ENV{XDG_CACHE_HOME}/combat-qerovin/deps" CACHE PATH "" FORCE)
    else()
        set(QEROVIN_DEPS_PREFIX "$ENV{HOME}/.cache/combat-qerovin/deps" CACHE PATH "" FORCE)
    endif()
endif()

# An installed PACKAGE of VERSION or later, as its CMake package, else as
# pkg-config's MODULE, which then becomes the target TARGET. Sets FOUND.
macro(qerovin_find_installed package version module target found)
    find_package(${package} ${version} CONFIG QUIET)
    set(${found} ${${package}_FOUND})
    if(NOT ${found})
        find_package(PkgConfig QUIET)
        if(PKG_CONFIG_FOUND)
            pkg_check_modules(${target}_PC QUIET IMPORTED_TARGET ${module}>=${version})
        endif()
        if(${target}_PC_FOUND)
            add_library(${target} INTERFACE IMPORTED)
            target_link_libraries(${target} INTERFACE PkgConfig::${target}_PC)
            message(STATUS "${package} ${${target}_PC_VERSION}: installed (pkg-config)")
            set(${found} TRUE)
        endif()
    endif()
endmacro()

qerovin_find_installed(raylib 5.5 raylib raylib _raylib_installed)
if(NOT _raylib_installed)
    find_package(raylib 5.5 CONFIG QUIET PATHS "${QEROVIN_DEPS_PREFIX}" NO_DEFAULT_PATH)
endif()
if(NOT raylib_FOUND AND NOT _raylib_installed)
    message(FATAL_ERROR "raylib 5.5 or later was not found. Run scripts/setup.sh, which "
                        "installs Debian's where the release has one, or else builds it from "
                        "Debian's source packages into ${QEROVIN_DEPS_PREFIX}.")
endif()
if(raylib_FOUND)
    message(STATUS "raylib ${raylib_VERSION}: ${raylib_DIR}")
endif()

# GLFW: from where raylib came, so that the game and raylib share one.
if(_raylib_installed)
    qerovin_find_installed(glfw3 3.3 glfw3 glfw _glfw_installed)
else()
    find_package(glfw3 3.3 CONFIG QUIET PATHS "${QEROVIN_DEPS_PREFIX}" NO_DEFAULT_PATH)
endif()
if(NOT TARGET glfw)
    message(FATAL_ERROR "GLFW 3.3 or later, which raylib is built on and the game calls too, "
                        "was not found: install its development files (Debian: libglfw3-dev), "
                        "or run scripts/setup.sh.")
endif()

# A static raylib built on an external GLFW does not record that GLFW, nor
# what GLFW needs; add them.
get_target_property(_raylib_type raylib TYPE)
if(_raylib_type STREQUAL "STATIC_LIBRARY")
    find_package(Threads REQUIRED)
    find_package(OpenGL QUIET)
    target_link_libraries(raylib INTERFACE glfw)
    if(TARGET OpenGL::GL)
        target_link_libraries(raylib INTERFACE OpenGL::GL)
    endif()
    target_link_libraries(raylib INTERFACE Threads::Threads ${CMAKE_DL_LIBS} m)
endif()
