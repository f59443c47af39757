// SPDX-License-Identifier: MIT
// The options Veskrun takes or answers itself (not those of the runtime), each by one of its
// forms: the long one where it has one, a valued one with its "=". Written by tools/options.sh
// from src/options.txt, for the tests that must run every one of them.
#pragma once

namespace options {

// clang-format off
// BEGIN options tests
inline constexpr const char* veskruns_own[] = {"--help", "--version", "--verbose", "--default-packages=", "-e"};
// END options tests
// clang-format on

} // namespace options
