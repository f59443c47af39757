# SPDX-License-Identifier: MIT
# The manual page, written from doc/Veskrun.1.in with the build's settings and the paths of the
# prefix it describes. It names the built-in home and the dry-run home under the prefix it is
# installed to, so it is written when installing (a package installs to /usr whatever the
# build's own prefix), and once when configuring, for the build's prefix, to be read and
# linted in the build tree. Also the release date in the forms the page and the changelogs want.

include(GNUInstallDirs)

set(VESKRUN_VERSION "${VERSION_MAJOR}.${VERSION_MINOR}")
set(VESKRUN_DRY_RUN_HOME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/veskrun/dry-run)

# The release date in the page's form, "April 22, 2022", and the changelogs'.
include(${PROJECT_SOURCE_DIR}/cmake/changelogs.cmake)
veskrun_date_forms(${RELEASE_YEAR} ${RELEASE_MONTH} ${RELEASE_DAY} release)
set(VESKRUN_MANUAL_DATE "${release_LONG}")
set(VESKRUN_RELEASE_RFC2822 "${release_RFC2822}")
set(VESKRUN_RELEASE_RPM "${release_RPM}")

# What the page is written from, in a file of its own, so that the install step writes it
# with the same function (cmake/scripts/write_manual.cmake) and settings as the configure step.
set(VESKRUN_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/Veskrun.1)
set(VESKRUN_MANUAL_SETTINGS ${PROJECT_BINARY_DIR}/doc/manual-settings.cmake)
file(WRITE ${VESKRUN_MANUAL_SETTINGS} "
set(VESKRUN_MANUAL_TEMPLATE [==[${PROJECT_SOURCE_DIR}/doc/Veskrun.1.in]==])
set(DEFAULT_HOME [==[${DEFAULT_HOME}]==])
set(VESKRUN_VERSION [==[${VESKRUN_VERSION}]==])
set(VESKRUN_MANUAL_DATE [==[${VESKRUN_MANUAL_DATE}]==])
set(VESKRUN_MANUAL_BINDIR [==[${CMAKE_INSTALL_BINDIR}]==])
set(VESKRUN_MANUAL_DRY_RUN_HOME_DIR [==[${VESKRUN_DRY_RUN_HOME_DIR}]==])
set(VESKRUN_CONTACT [==[${VESKRUN_CONTACT}]==])
set(VESKRUN_HOMEPAGE [==[${VESKRUN_HOMEPAGE}]==])
set(VESKRUN_PACKAGE_OPTION_MAX [==[${VESKRUN_PACKAGE_OPTION_MAX}]==])
set(VESKRUN_ASSIGNMENT_MAX [==[${VESKRUN_ASSIGNMENT_MAX}]==])
")
include(${VESKRUN_MANUAL_SETTINGS})
include(${PROJECT_SOURCE_DIR}/cmake/scripts/write_manual.cmake)
veskrun_write_manual(${VESKRUN_MANUAL_PAGE} ${CMAKE_INSTALL_PREFIX})

# The install step writes the page for the prefix it installs to: cmake/scripts/install_manual.cmake,
# in this staging directory.
set(VESKRUN_MANUAL_STAGING ${PROJECT_BINARY_DIR}/doc/install)
