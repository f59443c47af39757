# SPDX-License-Identifier: MIT
# IBM Z (Debian s390x), g++-s390x-linux-gnu, tested under qemu-s390x.
set(VESKRUN_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VESKRUN_CROSS_QEMU "qemu-s390x")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
