// SPDX-License-Identifier: MIT
// What the runtime's launcher is handed: where it lives under the home, the fixed leading
// arguments, how a script, expressions and script arguments are spelled, and the
// variables it reads at start-up.
#pragma once

inline constexpr char launcher_suffix[] = "/bin/VESK"; // appended to the home
inline constexpr char no_echo_option[] = "--no-echo";
inline constexpr char no_restore_option[] = "--no-restore";
inline constexpr char file_option_prefix[] = "--file=";
inline constexpr char script_args_marker[] = "--args";

inline constexpr char home_variable[] = "VESKHOME";
inline constexpr char packages_variable[] = "VESK_DEFAULT_PACKAGES";
inline constexpr char packages_assignment[] = "VESK_DEFAULT_PACKAGES="; // its assignments begin so
inline constexpr char arch_variable[] = "VESK_ARCH";
