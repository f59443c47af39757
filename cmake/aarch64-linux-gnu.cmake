# SPDX-License-Identifier: MIT
# 64-bit Arm (Debian arm64), g++-aarch64-linux-gnu, tested under qemu-aarch64.
set(VESKRUN_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VESKRUN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
