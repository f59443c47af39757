# SPDX-License-Identifier: MIT
# Compiler and linker flags shared by everything the project builds, and the processor levels.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

# The target's processor, as the compiler reports it (not the host's): "x86_64", "aarch64", ...
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_ARG1} -dumpmachine
    OUTPUT_VARIABLE VESKRUN_TARGET_TRIPLE OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "-.*" "" VESKRUN_TARGET_PROCESSOR "${VESKRUN_TARGET_TRIPLE}")
if(VESKRUN_TARGET_PROCESSOR STREQUAL "")
    set(VESKRUN_TARGET_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
endif()
if(VESKRUN_TARGET_PROCESSOR STREQUAL "x86_64")
    set(VESKRUN_X86_64 ON)
else()
    set(VESKRUN_X86_64 OFF)
endif()

# veskrun_warnings: the warning set, errors under VESKRUN_WERROR.
add_library(veskrun_warnings INTERFACE)
target_compile_options(veskrun_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wcast-qual
    -Wold-style-cast -Wnon-virtual-dtor -Wformat=2 -Wundef -Wmissing-declarations
    $<$<BOOL:${VESKRUN_WERROR}>:-Werror>)

# veskrun_lean: C++ without its runtime, so only libc is loaded at run time.
add_library(veskrun_lean INTERFACE)
target_compile_options(veskrun_lean INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
target_link_options(veskrun_lean INTERFACE -Wl,--as-needed)

# A sanitizer build is made with CMake's own flags (-DCMAKE_CXX_FLAGS=-fsanitize=...); what
# cannot work under the sanitizers (the other linkage, fortification, the packages' tests, the
# benchmark) is left out of it.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    set(VESKRUN_SANITIZE ON)
else()
    set(VESKRUN_SANITIZE OFF)
endif()

# veskrun_hardening: the protections distributions build programs with, each where the target
# has it (control-flow protection is x86's landing pads or aarch64's branch protection) and the
# build's own flags (a distribution's) do not choose it already, which come first on the
# command line and would be overridden.
add_library(veskrun_hardening INTERFACE)
target_compile_options(veskrun_hardening INTERFACE -fPIE)
set(hardening_flags -fstack-protector-strong -fstack-clash-protection)
if(VESKRUN_TARGET_PROCESSOR MATCHES "^(x86_64|i.86)$")
    list(APPEND hardening_flags -fcf-protection)
elseif(VESKRUN_TARGET_PROCESSOR STREQUAL "aarch64")
    list(APPEND hardening_flags -mbranch-protection=standard)
endif()
foreach(flag IN LISTS hardening_flags)
    string(REGEX REPLACE "^-[fm]([a-z]+-[a-z]+).*" "\\1" family ${flag}) # stack-protector, ...
    string(MAKE_C_IDENTIFIER "VESKRUN_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag} AND NOT CMAKE_CXX_FLAGS MATCHES "(^| )-[fm](no-)?${family}")
        target_compile_options(veskrun_hardening INTERFACE ${flag})
    endif()
endforeach()
# Fortification needs optimisation and is redundant under the sanitizers; a level the flags or
# the compiler already set (Fedora's and Ubuntu's 3) stays.
set(CMAKE_REQUIRED_FLAGS -O2)
check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error set\n#endif\nint main() {}" VESKRUN_UNFORTIFIED)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT VESKRUN_SANITIZE AND VESKRUN_UNFORTIFIED AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    target_compile_options(veskrun_hardening INTERFACE $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
target_link_options(veskrun_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)

# The two linkages, both position-independent: against libc.so, or static.
add_library(veskrun_dynamic INTERFACE)
target_link_options(veskrun_dynamic INTERFACE -pie)
add_library(veskrun_static INTERFACE)
target_link_options(veskrun_static INTERFACE -static-pie)

# Debug information in every build: the packages strip it off into debug-symbol packages.
add_compile_options(-g)

# Reproducible output: no build or source path in what is built.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-Wl,--build-id=sha1)

# The linkage the shipped executables do not have, which the tests and the benchmark build too.
if(VESKRUN_STATIC)
    set(VESKRUN_OTHER_LINKAGE dynamic)
else()
    set(VESKRUN_OTHER_LINKAGE static)
endif()
