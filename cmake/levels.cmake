# SPDX-License-Identifier: MIT
# The processor levels Veskrun can be built for, read from cmake/levels.txt, which the program's
# level check (src/level_table.h, written from it), debian/ and veskrun.spec read too.
# Needs VESKRUN_X86_64 and VESKRUN_TARGET_PROCESSOR (cmake/flags.cmake). Sets:
#   VESKRUN_KNOWN_LEVELS       every level of the target, lowest first
#   VESKRUN_LEVEL_<level>_FLAG its -march value (empty: the toolchain's default)
#   VESKRUN_LEVEL_<level>_FEATURES  what it needs beyond the baseline, as /proc/cpuinfo names them
#   VESKRUN_LEVELS             the levels chosen (cache)
#   VESKRUN_FIRST_LEVEL        the first chosen, whose package is plainly "veskrun"
set(VESKRUN_KNOWN_LEVELS "")
if(VESKRUN_X86_64)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/levels.txt)
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/levels.txt rows REGEX "^level ")
    set(features "")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "[ ,]+" ";" row "${row}") # level NAME MARCH PACKAGE FEATURE...
        list(GET row 1 level)
        list(GET row 2 VESKRUN_LEVEL_${level}_FLAG)
        list(SUBLIST row 4 -1 adds)
        list(REMOVE_ITEM adds -)
        list(APPEND features ${adds})
        set(VESKRUN_LEVEL_${level}_FEATURES ${features})
        list(APPEND VESKRUN_KNOWN_LEVELS ${level})
    endforeach()
    set(default_levels x86-64-v2 x86-64-v3)
else()
    # Any other target: one level, the toolchain's default, named after the processor.
    set(VESKRUN_KNOWN_LEVELS ${VESKRUN_TARGET_PROCESSOR})
    set(default_levels ${VESKRUN_TARGET_PROCESSOR})
endif()

set(VESKRUN_LEVELS "${default_levels}" CACHE STRING "Processor levels to build Veskrun for, each as <build>/<level>/Veskrun")
if(VESKRUN_LEVELS STREQUAL "")
    message(FATAL_ERROR "VESKRUN_LEVELS is empty; choose from: ${VESKRUN_KNOWN_LEVELS}")
endif()
foreach(level IN LISTS VESKRUN_LEVELS)
    if(NOT level IN_LIST VESKRUN_KNOWN_LEVELS)
        message(FATAL_ERROR "VESKRUN_LEVELS: unknown level \"${level}\" for a ${VESKRUN_TARGET_PROCESSOR} "
                            "target; choose from: ${VESKRUN_KNOWN_LEVELS}")
    endif()
endforeach()
list(GET VESKRUN_LEVELS 0 VESKRUN_FIRST_LEVEL)

# <build>/levels.txt: the chosen levels, one a line, for the scripts that compare builds.
list(JOIN VESKRUN_LEVELS "\n" text)
file(WRITE ${PROJECT_BINARY_DIR}/levels.txt "${text}\n")
