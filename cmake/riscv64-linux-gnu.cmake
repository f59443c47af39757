# SPDX-License-Identifier: MIT
# 64-bit RISC-V (Debian riscv64), g++-riscv64-linux-gnu, tested under qemu-riscv64.
set(VESKRUN_CROSS_TRIPLE riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(VESKRUN_CROSS_QEMU "qemu-riscv64")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
