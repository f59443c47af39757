# Compiler and linker flags shared by everything the project builds.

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

# veskrun_hardening: the protections distributions build programs with.
add_library(veskrun_hardening INTERFACE)
target_compile_options(veskrun_hardening INTERFACE
    -fPIE -fstack-protector-strong -fstack-clash-protection -fcf-protection)
if(NOT VESKRUN_SANITIZE)
    # Fortification needs optimisation and is redundant under the sanitizers.
    target_compile_options(veskrun_hardening INTERFACE
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
endif()
target_link_options(veskrun_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)

# The two linkages, both position-independent: against libc.so, or static.
add_library(veskrun_dynamic INTERFACE)
target_link_options(veskrun_dynamic INTERFACE -pie)
add_library(veskrun_static INTERFACE)
target_link_options(veskrun_static INTERFACE -static-pie)
set(VESKRUN_LINKAGE $<IF:$<BOOL:${VESKRUN_STATIC}>,veskrun_static,veskrun_dynamic>)

# Reproducible output: no build or source path in what is built.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-Wl,--build-id=sha1)

if(VESKRUN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()

# The processor levels Veskrun is built for; each gets an executable of its own.
set(VESKRUN_LEVELS x86-64-v2 x86-64-v3)
