# SPDX-License-Identifier: MIT
# 64-bit little-endian MIPS (Debian mips64el), g++-mips64el-linux-gnuabi64, tested under qemu-mips64el.
set(VESKRUN_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(VESKRUN_CROSS_QEMU "qemu-mips64el")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
