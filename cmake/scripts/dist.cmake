# SPDX-License-Identifier: MIT
# The source tarball: <name>.tar.gz and <name>.tar.gz.sha256 in OUTPUT_DIR, holding the
# committed tree under <name>/ and the RPM recipe generated from it (veskrun.spec), nothing
# else: not the build's levels, target or toolchain, which the recipe leaves to rpmbuild's
# defines, so that every build of a commit makes the same tarball. The same commit gives the same bytes: every file dated at the release's midnight (UTC), owned by
# root, in name order, modes from git (rwx or rw for the owner, read for the others), gzip
# without a name or time stamp. From an unpacked tarball, which has no git history, the tree
# is the files there are, without the build directories (build/, and any other that holds a
# CMakeCache.txt, such as rpmbuild's).
# With -DWORKTREE=ON (the package step, whose RPMs are to hold what the .debs hold), the files
# of the working tree as they stand: those git tracks, edits not yet committed included, and the
# new ones it does not ignore, so that a file not yet added builds as it does in the build tree.
#   cmake -DSETTINGS=<build>/packaging/packaging-settings.cmake -DOUTPUT_DIR=<dir> [-DWORKTREE=ON] -P dist.cmake
# SETTINGS sets VESKRUN_SOURCE_DIR, VESKRUN_DIST_NAME, VESKRUN_RPM_RECIPE and VESKRUN_DIST_EPOCH.
include(${SETTINGS})
set(staging ${OUTPUT_DIR}/dist-staging)
set(tree ${staging}/${VESKRUN_DIST_NAME})
set(tarball ${OUTPUT_DIR}/${VESKRUN_DIST_NAME}.tar.gz)
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${tree})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "dist: ${command} failed: ${error}")
    endif()
endfunction()

if(EXISTS ${VESKRUN_SOURCE_DIR}/.git AND WORKTREE)
    run(git -C ${VESKRUN_SOURCE_DIR} ls-files -z --cached --others --exclude-standard COMMAND tar -C ${VESKRUN_SOURCE_DIR} --null -T - --ignore-failed-read -cf -
        COMMAND tar -x -C ${tree})
elseif(EXISTS ${VESKRUN_SOURCE_DIR}/.git)
    run(git -C ${VESKRUN_SOURCE_DIR} archive --format=tar HEAD COMMAND tar -x -C ${tree})
else()
    run(tar -C ${VESKRUN_SOURCE_DIR} --exclude=./build --exclude-tag-all=CMakeCache.txt -cf - . COMMAND tar -x -C ${tree})
endif()
file(COPY_FILE ${VESKRUN_RPM_RECIPE} ${tree}/veskrun.spec)
run(tar -C ${staging} --sort=name --format=gnu --mtime=@${VESKRUN_DIST_EPOCH} --owner=0 --group=0
        --numeric-owner --mode=u+w,go-w,go+rX -cf - ${VESKRUN_DIST_NAME}
    COMMAND gzip -9n
    OUTPUT_FILE ${tarball})
file(REMOVE_RECURSE ${staging})
file(SHA256 ${tarball} sum)
file(WRITE ${tarball}.sha256 "${sum}  ${VESKRUN_DIST_NAME}.tar.gz\n")
message(STATUS "dist: ${tarball}")
