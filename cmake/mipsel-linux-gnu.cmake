# SPDX-License-Identifier: MIT
# 32-bit little-endian MIPS (Debian mipsel), g++-mipsel-linux-gnu, tested under qemu-mipsel.
set(VESKRUN_CROSS_TRIPLE mipsel-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(VESKRUN_CROSS_QEMU "qemu-mipsel")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
