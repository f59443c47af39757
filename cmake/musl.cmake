# SPDX-License-Identifier: MIT
# VESKRUN_MUSL: what the target runs (Veskrun, the stand-in launcher, the allocation-failure
# interposer) is compiled with the host's g++ against musl's headers and linked against musl's
# libc (Debian: musl-dev); the test programs and GoogleTest stay the host's. The compiler is
# pointed at musl by a driver file (-specs) written from musl-gcc's, with three changes: C++
# gets libstdc++'s headers (in front of musl's, since they #include_next the C headers) and the
# __GLIBC_PREREQ its configuration asks for; -static-pie links a static PIE (rcrt1.o, no
# interpreter), which musl-gcc's links as a dynamic one; and the link keeps gcc's own settings
# (build ID, as-needed). The targets link with the C driver, so that no libstdc++ is linked in.
# veskrun_use_target_libc(<target>...) puts targets on the target's C library (glibc: nothing
# to do). Sets VESKRUN_TARGET_LIBC: glibc or musl.

option(VESKRUN_MUSL "Build what the target runs against musl (x86-64; Debian: musl-tools), the tests with the host's compiler" OFF)

if(NOT VESKRUN_MUSL)
    set(VESKRUN_TARGET_LIBC glibc)
    function(veskrun_use_target_libc)
    endfunction()
    return()
endif()

if(NOT VESKRUN_X86_64 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "VESKRUN_MUSL needs the host's g++ on x86-64")
endif()
if(VESKRUN_SANITIZE)
    message(FATAL_ERROR "VESKRUN_MUSL and the sanitizers cannot be combined: the sanitizers' run-time is glibc's")
endif()
set(VESKRUN_TARGET_LIBC musl)

# Where musl is, as musl-gcc's own driver file says.
find_file(VESKRUN_MUSL_GCC_FILE musl-gcc.specs
    PATHS /usr/lib/x86_64-linux-musl /usr/lib/musl/lib /usr/local/musl/lib NO_DEFAULT_PATH
    DOC "musl-gcc's driver file, which says where musl's headers, C runtime objects and loader are")
if(NOT VESKRUN_MUSL_GCC_FILE)
    message(FATAL_ERROR "VESKRUN_MUSL: musl-gcc.specs not found (Debian: musl-tools), or set VESKRUN_MUSL_GCC_FILE")
endif()
file(READ ${VESKRUN_MUSL_GCC_FILE} musl_specs)
string(REGEX MATCH "-isystem ([^ \n]+)" _ "${musl_specs}")
set(musl_include ${CMAKE_MATCH_1})
string(REGEX MATCH "([^ \n]+)/Scrt1\\.o" _ "${musl_specs}")
set(musl_lib ${CMAKE_MATCH_1})
string(REGEX MATCH "-dynamic-linker ([^ \n]+)" _ "${musl_specs}")
set(musl_loader ${CMAKE_MATCH_1})
foreach(file "${musl_include}/stdio.h" "${musl_loader}" "${musl_lib}/rcrt1.o" "${musl_lib}/Scrt1.o"
             "${musl_lib}/crti.o" "${musl_lib}/crtn.o" "${musl_lib}/libc.a")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "VESKRUN_MUSL: '${file}', which ${VESKRUN_MUSL_GCC_FILE} names, is missing")
    endif()
endforeach()

# libstdc++'s own header directories among the compiler's (the C ones are glibc's, left out).
set(cxx_includes ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
list(FILTER cxx_includes INCLUDE REGEX "/c\\+\\+/")
if(NOT cxx_includes)
    message(FATAL_ERROR "VESKRUN_MUSL: the compiler names no libstdc++ header directory")
endif()
list(TRANSFORM cxx_includes PREPEND " -isystem ")
list(JOIN cxx_includes "" cxx_includes)

# "include%s" and ".%s" are the compiler's own directories (stddef.h, cpuid.h; crtbeginS.o,
# libgcc.a). The cc1 options reach the C++ compiler too, ahead of its own; so the C headers come
# after every -isystem directory, where libstdc++'s #include_next finds them. libstdc++'s
# os_defines.h tests __GLIBC_PREREQ in #if; musl has no glibc version, so it is 0 to all.
set(start "%{shared:;static:${musl_lib}/crt1.o;static-pie:${musl_lib}/rcrt1.o;!no-pie:${musl_lib}/Scrt1.o;:${musl_lib}/crt1.o}")
set(VESKRUN_MUSL_DRIVER_FILE ${PROJECT_BINARY_DIR}/musl/veskrun-musl.driver)
file(WRITE ${VESKRUN_MUSL_DRIVER_FILE} "\
*cc1:
%(cc1_cpu) -nostdinc -idirafter ${musl_include} -idirafter include%s

*cc1plus:
-D__GLIBC_PREREQ(major,minor)=0${cxx_includes}

*link_libgcc:
-L${musl_lib} -L .%s

*libgcc:
libgcc.a%s %:if-exists(libgcc_eh.a%s)

*startfile:
${start} ${musl_lib}/crti.o %{static:crtbeginT.o%s;shared|static-pie|!no-pie:crtbeginS.o%s;:crtbegin.o%s}

*endfile:
%{static:crtend.o%s;shared|static-pie|!no-pie:crtendS.o%s;:crtend.o%s} ${musl_lib}/crtn.o

*link:
%{!r:--build-id} --eh-frame-hdr -m elf_x86_64 --hash-style=gnu --as-needed -nostdlib %{shared:-shared} \
%{!shared:%{static:-static;static-pie:-static -pie --no-dynamic-linker -z text;:-dynamic-linker ${musl_loader} %{rdynamic:-export-dynamic}}}

")
message(STATUS "The target's programs are built against musl (${musl_lib}, loader ${musl_loader})")

# A target of C++ sources linked by the C driver would still be handed the C++ run-time (CMake
# adds the C++ compiler's implicit libraries); leave libstdc++ out, which is the host's.
list(REMOVE_ITEM CMAKE_CXX_IMPLICIT_LINK_LIBRARIES stdc++ m)

function(veskrun_use_target_libc)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE -specs=${VESKRUN_MUSL_DRIVER_FILE})
        target_link_options(${target} PRIVATE -specs=${VESKRUN_MUSL_DRIVER_FILE})
        set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
    endforeach()
endfunction()
