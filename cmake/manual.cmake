# SPDX-License-Identifier: MIT
# The manual page, written from doc/Veskrun.1.in with the build's settings and the paths of the
# prefix it describes. It names the built-in home and the dry-run home under the prefix it is
# installed to, so it is written when installing (a package installs to /usr whatever the
# build's own prefix), and once when configuring, for the build's prefix, to be read and
# linted in the build tree. Also the release date in the forms the page and the changelogs want.

include(GNUInstallDirs)

set(VESKRUN_VERSION "${VERSION_MAJOR}.${VERSION_MINOR}")
set(VESKRUN_DRY_RUN_HOME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/veskrun/dry-run)

# The release date: "April 22, 2022", "Fri, 22 Apr 2022 00:00:00 +0000", "Fri Apr 22 2022".
math(EXPR month_index "${RELEASE_MONTH} - 1")
set(months January February March April May June July August September October November December)
list(GET months ${month_index} month)
string(SUBSTRING ${month} 0 3 mon)
math(EXPR day "${RELEASE_DAY}")
# Zeller's congruence, 0 = Saturday.
math(EXPR zm "${RELEASE_MONTH}")
math(EXPR zy "${RELEASE_YEAR}")
if(zm LESS 3)
    math(EXPR zm "${zm} + 12")
    math(EXPR zy "${zy} - 1")
endif()
math(EXPR weekday "(${day} + (13 * (${zm} + 1)) / 5 + ${zy} % 100 + (${zy} % 100) / 4 + (${zy} / 100) / 4 + 5 * (${zy} / 100)) % 7")
set(weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET weekdays ${weekday} wday)
set(VESKRUN_MANUAL_DATE "${month} ${day}, ${RELEASE_YEAR}")
set(VESKRUN_RELEASE_RFC2822 "${wday}, ${RELEASE_DAY} ${mon} ${RELEASE_YEAR} 00:00:00 +0000")
set(VESKRUN_RELEASE_RPM "${wday} ${mon} ${RELEASE_DAY} ${RELEASE_YEAR}")

# What the page is written from, in a file of its own, so that the install step writes it
# with the same function and settings as the configure step.
set(VESKRUN_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/Veskrun.1)
set(VESKRUN_MANUAL_SETTINGS ${PROJECT_BINARY_DIR}/doc/manual-settings.cmake)
file(WRITE ${VESKRUN_MANUAL_SETTINGS} "
set(VESKRUN_MANUAL_TEMPLATE [==[${PROJECT_SOURCE_DIR}/doc/Veskrun.1.in]==])
set(DEFAULT_HOME [==[${DEFAULT_HOME}]==])
set(VESKRUN_VERSION [==[${VESKRUN_VERSION}]==])
set(VESKRUN_MANUAL_DATE [==[${VESKRUN_MANUAL_DATE}]==])
set(VESKRUN_MANUAL_BINDIR [==[${CMAKE_INSTALL_BINDIR}]==])
set(VESKRUN_MANUAL_DRY_RUN_HOME_DIR [==[${VESKRUN_DRY_RUN_HOME_DIR}]==])
# veskrun_write_manual(OUTPUT PREFIX): the page for an installation under PREFIX.
function(veskrun_write_manual output prefix)
    set(VESKRUN_BINDIR \${prefix}/\${VESKRUN_MANUAL_BINDIR})
    set(VESKRUN_DRY_RUN_HOME \${prefix}/\${VESKRUN_MANUAL_DRY_RUN_HOME_DIR})
    configure_file(\${VESKRUN_MANUAL_TEMPLATE} \${output} @ONLY)
endfunction()
")
include(${VESKRUN_MANUAL_SETTINGS})
veskrun_write_manual(${VESKRUN_MANUAL_PAGE} ${CMAKE_INSTALL_PREFIX})

# The install step's code: the page for the prefix being installed to, compressed as Debian
# policy asks (gzip -9n: no name or time stamp). file(INSTALL) puts it in the install manifest.
set(VESKRUN_MANUAL_INSTALL_CODE "
include([==[${VESKRUN_MANUAL_SETTINGS}]==])
veskrun_write_manual([==[${PROJECT_BINARY_DIR}/doc/install/Veskrun.1]==] \"\${CMAKE_INSTALL_PREFIX}\")
execute_process(COMMAND gzip -9n -f [==[${PROJECT_BINARY_DIR}/doc/install/Veskrun.1]==] RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR \"gzip failed on the manual page\")
endif()
file(INSTALL [==[${PROJECT_BINARY_DIR}/doc/install/Veskrun.1.gz]==]
     DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
")
