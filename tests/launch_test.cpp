// SPDX-License-Identifier: MIT
// The launch sequence: usage and version, the runtime's home and launcher path, the trace.
#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "e2e.h"

namespace {

// The build's own settings (config.h), and the test-only build's other major version.
const std::string release = " (" RELEASE_YEAR "-" RELEASE_MONTH "-" RELEASE_DAY ")\n";
const std::string version_text = "Veskrun (VESK) version " VERSION_MAJOR "." VERSION_MINOR + release;
const std::string archtest_version_text =
    "Veskrun (VESK) version " VESKRUN_TEST_ARCHTEST_VERSION_MAJOR "." VERSION_MINOR + release;

// A home of `length` characters, under which the launcher path is `length` + "/bin/VESK".
std::string home_of_length(std::size_t length)
{
    return "/" + std::string(length - 1, 'h');
}
const std::size_t longest_home = VESKRUN_LAUNCHER_PATH_MAX - std::string("/bin/VESK").size();
const std::string home_one_past_the_limit = home_of_length(longest_home + 1);
const std::string home_at_the_limit = home_of_length(longest_home);

// clang-format off
const std::vector<e2e_case> launch_cases = {
    {.name = "no_arguments", .status = 1, .out = expected::usage},
    {.name = "lone_help", .args = {"--help"}, .out = expected::usage},
    {.name = "lone_version", .args = {"--version"}, .out = version_text},
    {.name = "version_follows_the_build_settings", .args = {"--version"}, .binary = build::archtest,
     .out = archtest_version_text},
    // Among other arguments they are options for the runtime.
    {.name = "help_before_file", .args = {"--help", "s"}, .launched = strings{"--help", "--file=s"}},
    {.name = "version_before_expression", .args = {"--version", "-e", "x"},
     .launched = strings{"--version", "-e", "x"}},
    {.name = "file_named_help", .args = {"s", "--help"}, .launched = strings{"--file=s", "--args", "--help"}},

    // The trace, byte for byte: the launcher path and every later entry behind one blank.
    {.name = "trace_of_a_script", .args = {"--verbose", "task1", "a b", "c"},
     .err = "running\n  '@L --no-echo --no-restore --file=task1 --args a b c'\n\n",
     .launched = strings{"--file=task1", "--args", "a b", "c"}},
    {.name = "trace_of_an_expression", .args = {"--verbose", "-e", "1+1"},
     .err = "running\n  '@L --no-echo --no-restore -e 1+1'\n\n", .launched = strings{"-e", "1+1"}},
    {.name = "trace_of_an_empty_last_entry", .args = {"--verbose", "-e", ""},
     .err = "running\n  '@L --no-echo --no-restore -e '\n\n", .launched = strings{"-e", ""}},
    {.name = "trace_of_an_empty_middle_entry", .args = {"--verbose", "--vanilla", "-e", "", "x"},
     .err = "running\n  '@L --no-echo --no-restore --vanilla -e  --args x'\n\n",
     .launched = strings{"--vanilla", "-e", "", "--args", "x"}},

    // The runtime's home: VESKHOME, used unaltered, or the build's default.
    {.name = "home_unset_is_the_default", .args = {"s"}, .home = std::nullopt, .binary = build::archtest,
     .launched = strings{"--file=s"}},
    {.name = "home_empty_is_the_default", .args = {"s"}, .home = "", .binary = build::archtest,
     .launched = strings{"--file=s"}},
    {.name = "home_with_a_trailing_slash", .args = {"s"}, .home = "@H/", .launched = strings{"--file=s"}},

    // The home is settled before --help and --version, after the empty command line.
    {.name = "long_home_with_a_script", .args = {"--verbose", "s"}, .home = home_one_past_the_limit, .status = 1,
     .err = expected::long_home},
    {.name = "long_home_with_help", .args = {"--help"}, .home = home_one_past_the_limit, .status = 1,
     .err = expected::long_home},
    {.name = "long_home_with_version", .args = {"--version"}, .home = home_one_past_the_limit, .status = 1,
     .err = expected::long_home},
    {.name = "long_home_with_no_arguments", .home = home_one_past_the_limit, .status = 1, .out = expected::usage},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(launch, e2e, ::testing::ValuesIn(launch_cases), case_name());
INSTANTIATE_TEST_SUITE_P(launch, e2e_verbose, ::testing::ValuesIn(launching(launch_cases)), case_name());

TEST(launch, empty_argument_vector_prints_usage)
{
    // The kernel may hand the program an empty argv[0] instead; either way, argc <= 1.
    const run_result r = run_target(paths().veskrun, {}, {});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected::usage);
    EXPECT_EQ(r.err, "");
}

// Exactly at the limit the path is taken and the exec tried; the kernel itself refuses a path
// that long, which is reported like any failed exec. (Not a row of the table: the system's text
// comes from the target's C library, asked once the test runs.)
TEST(launch, launcher_path_at_the_limit_is_tried)
{
    check_case({.name = "launcher_path_at_the_limit_is_tried",
                .args = {"--verbose", "s"},
                .home = home_at_the_limit,
                .status = 255,
                .err = trace_of({"--file=s"}) + exec_error(ENAMETOOLONG)});
}

// The shipped default home, which this machine has no runtime under.
TEST(launch, shipped_default_home_is_the_built_in_one)
{
    if (access(DEFAULT_HOME, F_OK) == 0) {
        GTEST_SKIP() << DEFAULT_HOME " exists here";
    }
    check_case({.name = "default_home",
                .args = {"--verbose", "task1"},
                .home = std::nullopt,
                .status = 255,
                .err = trace_of({"--file=task1"}) + exec_error(ENOENT)});
}

// A relative home stays relative: the launcher is found from the working directory.
TEST(launch, relative_home_is_used_unaltered)
{
    const runtime_home home;
    const std::string relative = "./" + home.path().substr(1);
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path("/");
    const run_result r =
        run_veskrun(home, {"s"}, {"VESKHOME=" + relative, "STANDIN_REPORT=" + home.report()});
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(r.launched.has_value()) << r.err;
    EXPECT_EQ(r.launched->argv[0], relative + "/bin/VESK");
}

} // namespace
