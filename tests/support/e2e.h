// End-to-end cases: the Veskrun under test started as "Veskrun" with exact arguments and an
// exact environment, exec'ing the stand-in launcher of a scratch runtime home.
#pragma once

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

#include "harness.h"

// Builds under the sanitizers bring their own run-time libraries and malloc.
#ifdef VESKRUN_TEST_SANITIZED
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif

struct e2e_case {
    const char* name;
    strings args;         // after the program name
    strings env = {};     // besides VESKHOME and STANDIN_REPORT, which come first
    int status = 0;       // the stand-in exits 0 unless STANDIN_STATUS says otherwise
    std::string err = ""; // exact standard error; "@L" stands for the launcher path
    std::optional<strings> launched = std::nullopt;     // entries after --no-echo --no-restore
    std::optional<std::string> packages = std::nullopt; // VESK_DEFAULT_PACKAGES the launcher sees
    std::string out = "";                               // exact standard output
};

inline std::ostream& operator<<(std::ostream& os, const e2e_case& c)
{
    return os << c.name;
}

// The environment every case starts from: the home, then where the stand-in reports.
strings base_env(const runtime_home& home);

run_result run_veskrun(const runtime_home& home, const strings& args, const strings& env,
                       const std::string& binary = paths().veskrun);

// The launcher's environment is `given` with VESK_DEFAULT_PACKAGES and VESK_ARCH as expected
// (absent, or present once with that value) and every other entry unchanged and in order.
void expect_environment(const strings& received, const strings& given,
                        const std::optional<std::string>& packages, const std::optional<std::string>& arch);

// `text` with every "@L" replaced by the home's launcher path, for expected traces.
std::string with_launcher(std::string text, const runtime_home& home);

// Runs the case against `binary` and checks status, both streams and what was launched.
void check_case(const e2e_case& c, const std::string& binary = paths().veskrun,
                const std::optional<std::string>& arch = std::nullopt);

// "Veskrun execution error: <the system's text for error>\n"
std::string exec_error(int error);

// Names test instances after their cases.
struct case_name {
    template <typename T> std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return info.param.name;
    }
};
