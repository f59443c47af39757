// SPDX-License-Identifier: MIT
// The texts the tests expect Veskrun to print, each written down once. They are the tests'
// own copies, not read from the program (src/messages.h), so a text changed there fails every
// row that expects it, and the rows name the text from here instead of repeating it.
#pragma once

#include <string>

namespace expected {

// The usage text, for --help and for no arguments at all.
inline const std::string usage = R"(Usage: Veskrun [options] file [args]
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

inline const std::string malloc_failure = "malloc failure\n";
inline const std::string long_home = "impossibly long path for VESKHOME\n";
inline const std::string missing_expression = "-e not followed by an expression\n";
inline const std::string missing_file = "file name is missing\n";
inline const std::string long_file = "file name is too long\n";
inline const std::string package_refused = "unable to set VESK_DEFAULT_PACKAGES\n";
// What a failed exec writes before the system's text for the error.
inline const std::string exec_error_prefix = "Veskrun execution error: ";

// The line --verbose writes for a --default-packages=PACKAGES option.
inline std::string setting(const std::string& packages)
{
    return "setting 'VESK_DEFAULT_PACKAGES=" + packages + "'\n";
}

} // namespace expected
