# SPDX-License-Identifier: MIT
# Run by cpack after it has installed each level's files into its staging area and before it
# packs them: a Debian package carries its licence in /usr/share/doc/<package>/copyright alone
# (lintian: extra-license-file), so the LICENSE that a plain install puts beside it is left out
# of the .debs. The RPMs mark it %license in the recipe.
file(GLOB licences ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/share/doc/*/LICENSE
                   ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/*/LICENSE)
if(NOT licences)
    message(FATAL_ERROR "no LICENSE under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}: the install rules have changed")
endif()
file(REMOVE ${licences})
