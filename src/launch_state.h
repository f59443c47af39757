// SPDX-License-Identifier: MIT
// The state of one run, from entry to the exec. Nothing in it is ever freed: the exec or an
// exit ends the process, and every string the launch vector points to must live until then.
#pragma once

#include <cstddef>

#include "config.h"
#include "launcher_contract.h"

// The longest script file name; the launcher path has the same limit.
inline constexpr std::size_t max_file_name = VESKRUN_LAUNCHER_PATH_MAX;

// Each buffer holds its longest text plus the terminator.
inline constexpr std::size_t launcher_path_size = VESKRUN_LAUNCHER_PATH_MAX + 1; // home + "/bin/VESK"
inline constexpr std::size_t file_option_size = sizeof file_option_prefix + max_file_name; // "--file=" + name
inline constexpr std::size_t package_setting_size = VESKRUN_ASSIGNMENT_MAX + 1; // "VESK_DEFAULT_PACKAGES=..."

struct launch_state {
    // The caller's arguments; a split first argument replaces both (split.h).
    int argc;
    char** argv;

    // The launcher's argument vector, null-terminated, room for argc + 4 entries.
    const char** launch_vector;
    int launch_count;

    bool verbose;      // --verbose seen while scanning options
    bool packages_set; // --default-packages= seen; the environment defaults leave the list alone

    char launcher_path[launcher_path_size];
    char file_option[file_option_size];
    // Handed to putenv without copying, so it becomes part of the environment: never reused
    // for another variable.
    char package_setting[package_setting_size];
};

// Room the launch vector needs for argc arguments: the three fixed entries take the place of
// the program name plus two, then at most one entry per argument, one "--args" and the null.
inline constexpr std::size_t launch_vector_room(int argc)
{
    return static_cast<std::size_t>(argc) + 4;
}
