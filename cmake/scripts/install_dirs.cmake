# SPDX-License-Identifier: MIT
# Where an install puts things, worked out as CMake's own install rules do, for the install
# scripts that name or record those places themselves (the manual page, the zsh completion, the
# install record) and for the uninstall. Included at configure time (cmake/manual.cmake, through
# write_manual.cmake) and at install time.

# veskrun_install_full_dir(OUT DIR PREFIX): the directory that install(... DESTINATION DIR) fills
# when installing to PREFIX. This is GNUInstallDirs' CMAKE_INSTALL_FULL_<dir> taken at install
# time, for the prefix given to `cmake --install --prefix` rather than the one configured: an
# absolute DIR as it is, a relative one under PREFIX, and a relative PREFIX under the current
# directory, as file(INSTALL) takes it. The result is normalised (no "..", no doubled or
# trailing "/") and holds no DESTDIR, like the paths in CMake's install manifest. Unlike
# GNUInstallDirs, the prefix "/" gets no "usr/": the files go to /bin, and the page must say so.
function(veskrun_install_full_dir out dir prefix)
    if(NOT IS_ABSOLUTE "${dir}")
        set(dir "${prefix}/${dir}")
    endif()
    veskrun_absolute_path(dir "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# veskrun_absolute_path(OUT PATH): PATH made absolute against the current directory and
# normalised, without a trailing "/" (but "/" itself).
function(veskrun_absolute_path out path)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The install record (install_directories.txt, beside CMake's install_manifest.txt) holds paths
# that may contain what a CMake list cannot: a DESTDIR with ";" in it, or "[", "]" and "\",
# which change how a list splits. Each value is written encoded, one a line, so that the lines
# can be read as a list, and decoded one at a time where it is used.
function(veskrun_record_encode out text)
    string(REPLACE "%" "%25" text "${text}")
    string(REPLACE "\\" "%5C" text "${text}")
    string(REPLACE "[" "%5B" text "${text}")
    string(REPLACE "]" "%5D" text "${text}")
    string(REPLACE ";" "%3B" text "${text}")
    string(REPLACE "\n" "%0A" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(veskrun_record_decode out text)
    string(REPLACE "%0A" "\n" text "${text}")
    string(REPLACE "%3B" ";" text "${text}")
    string(REPLACE "%5D" "]" text "${text}")
    string(REPLACE "%5B" "[" text "${text}")
    string(REPLACE "%5C" "\\" text "${text}")
    string(REPLACE "%25" "%" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# veskrun_read_lines(OUT FILE): the lines of FILE, a file not written encoded (CMake's install
# manifest), as a list, each encoded as above; empty lines left out. The record itself is read
# with file(STRINGS): encoded, its lines hold nothing a list splits on.
function(veskrun_read_lines out file)
    file(READ "${file}" text)
    veskrun_record_encode(text "${text}")
    string(REPLACE "%0A" ";" lines "${text}")
    list(REMOVE_ITEM lines "")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()
