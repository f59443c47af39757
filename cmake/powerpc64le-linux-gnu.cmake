# SPDX-License-Identifier: MIT
# 64-bit little-endian POWER (Debian ppc64el), g++-powerpc64le-linux-gnu, tested under qemu-ppc64le.
set(VESKRUN_CROSS_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(VESKRUN_CROSS_QEMU "qemu-ppc64le")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
