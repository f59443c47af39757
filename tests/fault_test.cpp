// Allocation failures injected into the shipped binary through an LD_PRELOAD interposer: each
// allocation of a run is failed in turn (with every later one), and each run must end exactly as
// without the fault, or with its fixed message and status 1; never a signal, never a partial
// vector handed to the launcher.
#include <algorithm>
#include <unistd.h>

#include "e2e.h"

namespace {


constexpr char malloc_failure[] = "malloc failure\n";
constexpr char refused[] = "unable to set VESK_DEFAULT_PACKAGES\n";
constexpr char goes_on[] = ""; // a refused environment default: ignored, the run goes on

struct fault_case {
    const char* name;
    strings args;
    strings env;
    bool archtest;       // the build with a BUILD_ARCH, so VESK_ARCH is added too
    strings allocations; // what a run without faults allocates, in order
    strings failures;    // stderr when the Nth allocation and all later ones fail, N = 1, 2, ...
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
    const std::string binary = c.archtest ? paths().archtest_veskrun : paths().veskrun;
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
        if (sanitized) {
            GTEST_SKIP() << "the sanitizers own malloc; the interposer cannot stand in front of them";
        }
    }
};

TEST_P(allocation_failure, at_every_allocation_ends_cleanly)
{
    const fault_case& c = GetParam();
    const runtime_home home;
    const faulted_run clean = run_with_fault(c, home, 0);
    ASSERT_TRUE(clean.result.exited);
    ASSERT_TRUE(clean.result.launched.has_value()) << clean.result.err;
    EXPECT_EQ(clean.log, c.allocations) << "the allocations a run makes, and their sizes";
    ASSERT_EQ(c.failures.size(), clean.log.size());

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
        const std::string& failure = c.failures[n - 1];
        if (failure == goes_on) {
            EXPECT_EQ(r.result.status, clean.result.status);
            EXPECT_EQ(r.result.err, clean.result.err);
            ASSERT_TRUE(r.result.launched.has_value());
            EXPECT_EQ(r.result.launched->argv, clean.result.launched->argv);
            EXPECT_TRUE(is_fault_free_less_defaults(r.result.launched->env, clean.result.launched->env))
                << show(r.result.launched->env);
        } else {
            EXPECT_EQ(r.result.status, 1);
            EXPECT_EQ(r.result.err, failure);
            EXPECT_FALSE(r.result.launched.has_value()) << "the launcher was started";
        }
    }
}

const std::string setting_a = "setting 'VESK_DEFAULT_PACKAGES=a,b'\n";

// What each allocation should be, for argument counts that include the program name.
std::string launch_vector_of(int argc) // argc + 4 pointers
{
    return "malloc " + std::to_string((argc + 4) * 8);
}
std::string split_vector_of(int words, int argc) // words + argc pointers
{
    return "malloc " + std::to_string((words + argc) * 8);
}
std::string copy_of(const std::string& first) // the first argument and its terminator
{
    return "malloc " + std::to_string(first.size() + 1);
}
// putenv adding a variable grows the environment to its entries, the new one and the null.
// Every run here has the two base entries, the case's own and the interposer's four.
std::string environment_growth(std::size_t case_entries, std::size_t added_before = 0)
{
    return "realloc " + std::to_string((2 + case_entries + 4 + added_before + 2) * 8);
}

// clang-format off
const fault_case fault_cases[] = {
    {"script_file", {"s", "x"}, {}, false, {launch_vector_of(3)}, {malloc_failure}},
    {"split_first_argument", {"--a --b\t--c", "x", "y"}, {}, false,
     {split_vector_of(3, 4), copy_of("--a --b\t--c"), launch_vector_of(6)},
     {malloc_failure, malloc_failure, malloc_failure}},
    {"package_option", {"--default-packages=a,b", "s"}, {"A=1"}, false, {launch_vector_of(3), environment_growth(1)},
     {malloc_failure, refused}},
    {"package_option_verbose", {"--verbose", "--default-packages=a,b", "-e", "x"}, {}, false,
     {launch_vector_of(5), environment_growth(0)}, {malloc_failure, setting_a + refused}},
    {"package_option_split_and_verbose", {"--verbose --default-packages=a,b", "s"}, {}, false,
     {split_vector_of(2, 3), copy_of("--verbose --default-packages=a,b"), launch_vector_of(4), environment_growth(0)},
     {malloc_failure, malloc_failure, malloc_failure, setting_a + refused}},
    // Replacing a variable the environment holds takes no allocation, nor does a second option.
    {"package_options_replacing_callers", {"--default-packages=a,b", "--default-packages=c", "s"},
     {"VESK_DEFAULT_PACKAGES=old"}, false, {launch_vector_of(4)}, {malloc_failure}},
    // The environment defaults: a refusal is ignored.
    {"script_packages_and_arch", {"s"}, {"VESK_SCRIPT_DEFAULT_PACKAGES=abc"}, true,
     {launch_vector_of(2), environment_growth(1), environment_growth(1, 1)}, {malloc_failure, goes_on, goes_on}},
    {"legacy_and_arch", {"s"}, {"VESK_SCRIPT_LEGACY=yes"}, true,
     {launch_vector_of(2), environment_growth(1), environment_growth(1, 1)}, {malloc_failure, goes_on, goes_on}},
    {"option_and_arch", {"--default-packages=a,b", "s"}, {}, true,
     {launch_vector_of(3), environment_growth(0), environment_growth(0, 1)}, {malloc_failure, refused, goes_on}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, allocation_failure, ::testing::ValuesIn(fault_cases), case_name());

} // namespace
