// SPDX-License-Identifier: MIT
// Allocation failures injected into the shipped binary through an LD_PRELOAD interposer: each
// allocation of a run is failed in turn (with every later one), and each run must end exactly as
// without the fault, or with its fixed message and status 1; never a signal, never a partial
// vector handed to the launcher.
#include <algorithm>
#include <unistd.h>

#include "e2e.h"

namespace {

// How a run ends when one allocation, and every later one, fails.
struct outcome {
    std::string err = "";  // exact standard error
    bool launches = false; // true: the run goes on, as without the fault but for what was refused
};

const outcome malloc_failure = {.err = expected::malloc_failure};
const outcome package_option_refused = {.err = expected::package_refused};
// An environment default that the environment refused is ignored: the launch goes on without it.
const outcome launches_without_the_default = {.launches = true};

struct fault_case {
    const char* name = "";
    strings args = {};
    strings env = {};
    build binary = build::shipped; // archtest: VESK_ARCH is added too
    // Each of Veskrun's own allocations, however many it makes, must end the run with
    // "malloc failure". Those the C library makes for putenv, growing the environment for a
    // variable it did not hold, are listed in order with the outcome their failure must have.
    std::vector<outcome> library_allocations = {};
};

std::ostream& operator<<(std::ostream& os, const fault_case& c)
{
    return os << c.name;
}

strings lines_of(const std::string& text)
{
    strings lines;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

struct faulted_run {
    run_result result;
    strings log;
};

faulted_run run_with_fault(const fault_case& c, const runtime_home& home, unsigned long fail_from)
{
    const std::string binary = c.binary == build::archtest ? paths().archtest_veskrun : paths().veskrun;
    const std::string log = home.path() + "/alloc.log";
    std::remove(log.c_str());
    strings env = base_env(home);
    env.insert(env.end(), c.env.begin(), c.env.end());
    env.insert(env.end(), {"LD_PRELOAD=" + paths().fault_library, "VESKRUN_FAULT_EXE=" + binary,
                           "VESKRUN_FAULT_LOG=" + log, "VESKRUN_FAULT_FROM=" + std::to_string(fail_from)});
    faulted_run run{run_veskrun(home, c.args, env, binary), {}};
    if (access(log.c_str(), F_OK) == 0) {
        run.log = lines_of(read_file(log));
    }
    return run;
}

// The environment without the entry that says which allocation fails, which differs per run.
strings without_fault_point(strings env)
{
    std::erase_if(env, [](const std::string& entry) { return entry.rfind("VESKRUN_FAULT_FROM=", 0) == 0; });
    return env;
}

// The environment a run received is the fault-free one, less entries the environment defaults
// would have added last (a refused putenv, and every later one, changes nothing).
bool is_fault_free_less_defaults(const strings& got_env, const strings& fault_free_env)
{
    const strings got = without_fault_point(got_env);
    const strings fault_free = without_fault_point(fault_free_env);
    if (got.size() > fault_free.size() || !std::equal(got.begin(), got.end(), fault_free.begin())) {
        return false;
    }
    for (std::size_t i = got.size(); i < fault_free.size(); ++i) {
        const std::string& entry = fault_free[i];
        if (entry.rfind("VESK_DEFAULT_PACKAGES=", 0) != 0 && entry.rfind("VESK_ARCH=", 0) != 0) {
            return false;
        }
    }
    return true;
}

class allocation_failure : public ::testing::TestWithParam<fault_case> {
  protected:
    void SetUp() override
    {
        if (sanitized()) {
            GTEST_SKIP() << "the sanitizers own malloc; the interposer cannot stand in front of them";
        }
        if (static_build()) {
            GTEST_SKIP() << "a static Veskrun loads no preloaded library";
        }
        if (!paths().emulator.empty()) {
            GTEST_SKIP() << "the emulator would load the interposer itself";
        }
    }
};

bool is_programs(const std::string& log_line)
{
    return log_line.rfind("program ", 0) == 0;
}

TEST_P(allocation_failure, at_every_allocation_ends_cleanly)
{
    const fault_case& c = GetParam();
    const runtime_home home;
    const faulted_run clean = run_with_fault(c, home, 0);
    ASSERT_TRUE(clean.result.exited);
    ASSERT_TRUE(clean.result.launched.has_value()) << clean.result.err;
    const auto own = std::count_if(clean.log.begin(), clean.log.end(), is_programs);
    EXPECT_GE(own, 1) << "the launch vector is allocated in every run";
    ASSERT_EQ(clean.log.size() - static_cast<std::size_t>(own), c.library_allocations.size())
        << "the C library's allocations: " << ::testing::PrintToString(clean.log);

    std::size_t library_index = 0;
    for (unsigned long n = 1; n <= clean.log.size() + 1; ++n) {
        SCOPED_TRACE("failing allocation " + std::to_string(n) + " and all later ones");
        const faulted_run r = run_with_fault(c, home, n);
        ASSERT_TRUE(r.result.exited) << "killed by signal " << r.result.signal;
        EXPECT_EQ(r.result.out, clean.result.out);
        if (n > clean.log.size()) {
            // Past the last allocation nothing fails: exactly the fault-free run.
            EXPECT_EQ(r.log, clean.log);
            EXPECT_EQ(r.result.err, clean.result.err);
            ASSERT_TRUE(r.result.launched.has_value());
            EXPECT_EQ(without_fault_point(r.result.launched->env),
                      without_fault_point(clean.result.launched->env));
            continue;
        }
        EXPECT_EQ(r.log.at(n - 1), "fail " + clean.log[n - 1]);
        const outcome& expected =
            is_programs(clean.log[n - 1]) ? malloc_failure : c.library_allocations.at(library_index++);
        if (expected.launches) {
            EXPECT_EQ(r.result.status, clean.result.status);
            EXPECT_EQ(r.result.err, clean.result.err);
            ASSERT_TRUE(r.result.launched.has_value());
            EXPECT_EQ(r.result.launched->argv, clean.result.launched->argv);
            EXPECT_TRUE(is_fault_free_less_defaults(r.result.launched->env, clean.result.launched->env))
                << ::testing::PrintToString(r.result.launched->env);
        } else {
            EXPECT_EQ(r.result.status, 1);
            EXPECT_EQ(r.result.err, expected.err);
            EXPECT_FALSE(r.result.launched.has_value()) << "the launcher was started";
        }
    }
}

const std::string setting_a = expected::setting("a,b");
const outcome setting_then_refused = {.err = setting_a + package_option_refused.err};

// clang-format off
const fault_case fault_cases[] = {
    {.name = "script_file", .args = {"s", "x"}},
    {.name = "split_first_argument", .args = {"--a --b\t--c", "x", "y"}},
    {.name = "package_option", .args = {"--default-packages=a,b", "s"}, .env = {"A=1"},
     .library_allocations = {package_option_refused}},
    {.name = "package_option_verbose", .args = {"--verbose", "--default-packages=a,b", "-e", "x"},
     .library_allocations = {setting_then_refused}},
    {.name = "package_option_split_and_verbose", .args = {"--verbose --default-packages=a,b", "s"},
     .library_allocations = {setting_then_refused}},
    // Replacing a variable the environment holds takes no allocation, nor does a second option,
    // nor dropping the caller's duplicates of it.
    {.name = "package_options_replacing_callers", .args = {"--default-packages=a,b", "--default-packages=c", "s"},
     .env = {"VESK_DEFAULT_PACKAGES=old", "VESK_DEFAULT_PACKAGES=older"}},
    // The environment defaults: a refusal is ignored.
    {.name = "script_packages_and_arch", .args = {"s"}, .env = {"VESK_SCRIPT_DEFAULT_PACKAGES=abc"},
     .binary = build::archtest, .library_allocations = {launches_without_the_default, launches_without_the_default}},
    {.name = "legacy_and_arch", .args = {"s"}, .env = {"VESK_SCRIPT_LEGACY=yes"}, .binary = build::archtest,
     .library_allocations = {launches_without_the_default, launches_without_the_default}},
    {.name = "option_and_arch", .args = {"--default-packages=a,b", "s"}, .binary = build::archtest,
     .library_allocations = {package_option_refused, launches_without_the_default}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, allocation_failure, ::testing::ValuesIn(fault_cases), case_name());

} // namespace
