# SPDX-License-Identifier: MIT
# Read by cpack for each generator. The .debs keep the debug information up to the point where
# CPack moves it into -dbgsym packages and strips the binaries; the RPMs have no debug packages
# (cmake/packages.cmake says why), so their binaries are stripped as they are packed.
if(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_STRIP_FILES ON)
endif()
