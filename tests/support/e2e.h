// SPDX-License-Identifier: MIT
// End-to-end cases: the Veskrun under test started as "Veskrun" with exact arguments and an
// exact environment, exec'ing the stand-in launcher of a scratch runtime home. A case is a row
// with named columns; every column has a default, so a row names only what it is about:
//
//   {.name = "lone_help", .args = {"--help"}, .out = expected::usage}
//
// A file instantiates the one fixture, e2e, over its table:
//
//   INSTANTIATE_TEST_SUITE_P(translation, e2e, ::testing::ValuesIn(translation_cases), case_name());
#pragma once

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

#include "config.h" // the build's own settings: version, release date, home, limits
#include "expected_texts.h"
#include "harness.h"

// In the texts of a case: "@H" stands for the case's scratch runtime home, "@L" for the path of
// the launcher that Veskrun should start (under VESKHOME, or under the build's default home).
inline const std::string scratch_home = "@H";

enum class build {
    shipped,  // the Veskrun under test
    archtest, // the first level, configured with a BUILD_ARCH, a DEFAULT_HOME with a stand-in in it
              // and another VERSION_MAJOR
};

struct e2e_case {
    const char* name = "";
    strings args = {};                              // after the program name
    strings env = {};                               // after VESKHOME and STANDIN_REPORT
    std::optional<std::string> home = scratch_home; // VESKHOME; std::nullopt leaves it unset
    build binary = build::shipped;
    int status = 0; // the stand-in exits 0 unless STANDIN_STATUS says otherwise
    std::string out = "";
    std::string err = "";
    std::optional<strings> launched = std::nullopt;     // entries after --no-echo --no-restore
    std::optional<std::string> packages = std::nullopt; // the one VESK_DEFAULT_PACKAGES the launcher sees
    bool callers_packages_pass = false; // instead: the caller's VESK_DEFAULT_PACKAGES entries, all as given
};

inline std::ostream& operator<<(std::ostream& os, const e2e_case& c)
{
    return os << c.name;
}

// Names test instances after their cases.
struct case_name {
    template <typename T> std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return info.param.name;
    }
};

// The one fixture of the case tables: runs the row, checks every column.
class e2e : public ::testing::TestWithParam<e2e_case> {};
// The launching rows of a table again with --verbose in front: the same launch, and the trace
// (after a "setting" line for each package option among the leading options).
class e2e_verbose : public ::testing::TestWithParam<e2e_case> {};
// The rows of a table that launch.
std::vector<e2e_case> launching(const std::vector<e2e_case>& table);

// "running\n  '@L --no-echo --no-restore <entries>'\n\n"
std::string trace_of(const strings& entries);

// The environment every case starts from: the home, then where the stand-in reports.
strings base_env(const runtime_home& home);

// Runs a Veskrun built for the target as "Veskrun" with `args`, reporting into `home`.
run_result run_veskrun(const runtime_home& home, const strings& args, const strings& env,
                       const std::string& binary = paths().veskrun);

// The launcher's environment is `given` with VESK_DEFAULT_PACKAGES and VESK_ARCH as expected
// (absent, or present once with that value) and every other entry unchanged and in order.
void expect_environment(const strings& received, const strings& given,
                        const std::optional<std::string>& packages, const std::optional<std::string>& arch);

// Runs the case and checks status, both streams and what was launched.
void check_case(const e2e_case& c);

// "Veskrun execution error: <the system's text for error>\n"
std::string exec_error(int error);
