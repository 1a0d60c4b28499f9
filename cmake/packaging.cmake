# What `cmake --install` puts where, and the packages CPack makes of it:
#
#   Linux:    cpack -G DEB  ->  temperature-monitor_<version>_<arch>.deb
#             (programs in /usr/bin, their man pages, README and copyright)
#   Windows:  cpack -G ZIP  ->  temperature-monitor-<version>-windows-<arch>.zip
#             (the .exe files side by side with a README.txt and the licences)
#
# Included last from the top CMakeLists.txt, so that every program's target
# exists by then: log-view joins the packages as soon as its folder defines it.

set(MONITOR_PACKAGE_NAME temperature-monitor)
set(MONITOR_PACKAGE_MAINTAINER "Temperature monitor maintainers <maintainers@temperature-monitor.example.org>"
    CACHE STRING "Maintainer written into the Debian package")

# The newest version's date in CHANGELOG.md is every package's file date
# (SOURCE_DATE_EPOCH, unless the one who builds sets it), so that two builds
# of the same source make the same bytes. CPack reads it from its own
# environment, which the project's CPack file sets as it starts.
include(cmake/changelog.cmake)
monitor_read_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md monitor_release_epoch monitor_debian_changelog
                       "${MONITOR_PACKAGE_MAINTAINER}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/cpack_project.cmake.new
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${monitor_release_epoch})\nendif()\n")
configure_file(${PROJECT_BINARY_DIR}/packaging/cpack_project.cmake.new
               ${PROJECT_BINARY_DIR}/packaging/cpack_project.cmake COPYONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cpack_project.cmake)

# The programs a user runs; board-sim (a pty) exists only on POSIX hosts.
set(monitor_programs monitor log-plot)
foreach(optional_program board-sim log-view)
  if(TARGET ${optional_program})
    list(APPEND monitor_programs ${optional_program})
  endif()
endforeach()

# What the programs carry from elsewhere: each program's target lists such
# parts in its property MONITOR_BUNDLED_LICENCES, as "NAME|LICENCE FILE|COMMENT",
# and in MONITOR_BUNDLED_TARGETS the targets that make those files at build
# time (log-view's chart library comes from npm). The rules that read the
# files wait for those targets by name, as every generator needs.
set(monitor_bundled_licences)
set(monitor_bundled_targets)
foreach(program ${monitor_programs})
  foreach(property MONITOR_BUNDLED_LICENCES MONITOR_BUNDLED_TARGETS)
    get_target_property(value ${program} ${property})
    if(value)
      string(TOLOWER ${property} list_name)
      list(APPEND ${list_name} ${value})
    endif()
  endforeach()
endforeach()

if(WIN32)
  include(cmake/packaging_windows.cmake)
else()
  include(cmake/packaging_debian.cmake)
endif()

set(CPACK_PACKAGE_NAME ${MONITOR_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "The temperature monitor authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console monitor and tools for a serial temperature board")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Installed programs carry no debugging symbols, whatever the build type.
set(CPACK_STRIP_FILES ON)
# Directories CPack makes itself get these, not whatever the umask left.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Packages of the built programs only; no source packages.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
