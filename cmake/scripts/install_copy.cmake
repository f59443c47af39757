# SPDX-License-Identifier: MIT
# cmake -DBUILD=<build> -DCOPY=<directory> -P install_copy.cmake
# Makes COPY a directory that `cmake --install COPY` installs the build from, as
# `cmake --install BUILD` does, but whose install manifest and install record go into COPY: the
# tests install from such a copy, so that BUILD's install_manifest.txt and
# install_directories.txt go on saying what the user's own last install wrote, which the
# uninstall target takes away. CMake's install script names the build directory it writes the
# manifest into; the copy names its own directory there instead. The install rules put the
# record beside the manifest (cmake/install_rules.cmake).
cmake_minimum_required(VERSION 3.25)
if(NOT BUILD OR NOT COPY)
    message(FATAL_ERROR "usage: cmake -DBUILD=<build> -DCOPY=<directory> -P install_copy.cmake")
endif()
file(READ "${BUILD}/cmake_install.cmake" script)
set(from "file(WRITE \"${BUILD}/\${CMAKE_INSTALL_MANIFEST}\"")
set(to "file(WRITE \"\${CMAKE_CURRENT_LIST_DIR}/\${CMAKE_INSTALL_MANIFEST}\"")
string(FIND "${script}" "${from}" at)
string(FIND "${script}" "${from}" last REVERSE)
if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "${BUILD}/cmake_install.cmake does not write its install manifest once, as "
                        "${from}...; this CMake writes it otherwise")
endif()
string(REPLACE "${from}" "${to}" script "${script}")
file(WRITE "${COPY}/cmake_install.cmake" "${script}")
