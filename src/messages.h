// SPDX-License-Identifier: MIT
// Every fixed text Veskrun writes, and its exit statuses.
#pragma once

#include "config.h"

// The usage text, written by tools/options.sh from src/options.txt: edit it there.
// BEGIN options usage
inline constexpr char usage_text[] = R"(Usage: Veskrun [options] file [args]
   or: Veskrun [options] -e expr [-e expr2 ...] [args]
A binary front-end to VESK, for use in scripting applications.

Options:
  --help              Print usage and exit
  --version           Print version and exit
  --verbose           Print information on progress
  --default-packages=LIST  Attach these packages on startup;
                        a comma-separated LIST of package names, or 'NULL'
and options to VESK (in addition to --no-echo --no-restore), for example:
  --save              Do save workspace at the end of the session
  --no-environ        Don't read the site and user environment files
  --no-site-file      Don't read the site-wide VESKprofile
  --no-init-file      Don't read the user VESK profile
  --restore           Do restore previously saved objects at startup
  --vanilla           Combine --no-save, --no-restore, --no-site-file,
                        --no-init-file and --no-environ

Expressions (one or more '-e <expr>') may be used *instead* of 'file'.
Any additional 'args' can be accessed from VESK via 'commandArgs(TRUE)'.
See also  ?Veskrun  from within VESK.
)";
// END options usage

inline constexpr char version_line[] = "Veskrun (VESK) version " VERSION_MAJOR "." VERSION_MINOR
                                       " (" RELEASE_YEAR "-" RELEASE_MONTH "-" RELEASE_DAY ")\n";

// Messages handed to fail(): one fixed line each, no program-name prefix.
inline constexpr char malloc_failure_message[] = "malloc failure\n";
inline constexpr char long_home_message[] = "impossibly long path for VESKHOME\n";
inline constexpr char missing_expression_message[] = "-e not followed by an expression\n";
inline constexpr char missing_file_message[] = "file name is missing\n";
inline constexpr char long_file_message[] = "file name is too long\n";
inline constexpr char package_setting_message[] = "unable to set VESK_DEFAULT_PACKAGES\n";

// A failed exec is the one error reported with the system's text, behind this prefix.
inline constexpr char exec_error_prefix[] = "Veskrun execution error";

inline constexpr int status_answered = 0;      // an option answered alone: the usage text, the version
inline constexpr int status_failure = 1;       // empty command line, or any message passed to fail()
inline constexpr int status_exec_failed = 255; // the launcher could not be started
