// The launch sequence: usage and version, the runtime's home and launcher path, the trace.
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e.h"

namespace {

const std::string usage_text = "Usage: Veskrun [options] file [args]\n"
                               "   or: Veskrun [options] -e expr [-e expr2 ...] [args]\n"
                               "A binary front-end to VESK, for use in scripting applications.\n"
                               "\n"
                               "Options:\n"
                               "  --help              Print usage and exit\n"
                               "  --version           Print version and exit\n"
                               "  --verbose           Print information on progress\n"
                               "  --default-packages=LIST  Attach these packages on startup;\n"
                               "                        a comma-separated LIST of package names, or 'NULL'\n"
                               "and options to VESK (in addition to --no-echo --no-restore), for example:\n"
                               "  --save              Do save workspace at the end of the session\n"
                               "  --no-environ        Don't read the site and user environment files\n"
                               "  --no-site-file      Don't read the site-wide VESKprofile\n"
                               "  --no-init-file      Don't read the user VESK profile\n"
                               "  --restore           Do restore previously saved objects at startup\n"
                               "  --vanilla           Combine --no-save, --no-restore, --no-site-file,\n"
                               "                        --no-init-file and --no-environ\n"
                               "\n"
                               "Expressions (one or more '-e <expr>') may be used *instead* of 'file'.\n"
                               "Any additional 'args' can be accessed from VESK via 'commandArgs(TRUE)'.\n"
                               "See also  ?Veskrun  from within VESK.\n";

const std::string version_text = "Veskrun (VESK) version 4.2.0 (2022-04-22)\n";

class answered : public ::testing::TestWithParam<e2e_case> {};

TEST_P(answered, without_launching)
{
    check_case(GetParam());
}

// clang-format off
const e2e_case answered_cases[] = {
    {"no_arguments", {}, {}, 1, "", std::nullopt, std::nullopt, usage_text},
    {"lone_help", {"--help"}, {}, 0, "", std::nullopt, std::nullopt, usage_text},
    {"lone_version", {"--version"}, {}, 0, "", std::nullopt, std::nullopt, version_text},
    // Among other arguments they are options for the runtime.
    {"help_before_file", {"--help", "s"}, {}, 0, "", strings{"--help", "--file=s"}},
    {"version_before_expression", {"--version", "-e", "x"}, {}, 0, "", strings{"--version", "-e", "x"}},
    {"file_named_help", {"s", "--help"}, {}, 0, "", strings{"--file=s", "--args", "--help"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, answered, ::testing::ValuesIn(answered_cases), case_name());

TEST(launch, empty_argument_vector_prints_usage)
{
    // The kernel may hand the program an empty argv[0] instead; either way, argc <= 1.
    const run_result r = run_program(paths().veskrun, {}, {});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, usage_text);
    EXPECT_EQ(r.err, "");
}

TEST(launch, version_line_follows_the_build_settings)
{
    EXPECT_EQ(run_program(paths().veskrun, {"Veskrun", "--version"}, {}).out, version_text);
}

// The trace, byte for byte: the launcher path and every later entry behind one blank.
// clang-format off
const e2e_case traced_cases[] = {
    {"trace_of_a_script", {"--verbose", "task1", "a b", "c"}, {}, 0,
     "running\n  '@L --no-echo --no-restore --file=task1 --args a b c'\n\n",
     strings{"--file=task1", "--args", "a b", "c"}},
    {"trace_of_an_expression", {"--verbose", "-e", "1+1"}, {}, 0,
     "running\n  '@L --no-echo --no-restore -e 1+1'\n\n", strings{"-e", "1+1"}},
    {"trace_of_an_empty_last_entry", {"--verbose", "-e", ""}, {}, 0,
     "running\n  '@L --no-echo --no-restore -e '\n\n", strings{"-e", ""}},
    {"trace_of_an_empty_middle_entry", {"--verbose", "--vanilla", "-e", "", "x"}, {}, 0,
     "running\n  '@L --no-echo --no-restore --vanilla -e  --args x'\n\n", strings{"--vanilla", "-e", "", "--args", "x"}},
};
// clang-format on

class traced : public ::testing::TestWithParam<e2e_case> {};

TEST_P(traced, writes_the_trace_and_launches)
{
    check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(cases, traced, ::testing::ValuesIn(traced_cases), case_name());

// Every launching case above again with --verbose in front: the same launch, plus a trace.
TEST(launch, verbose_changes_nothing_but_the_trace)
{
    for (const e2e_case& c : answered_cases) {
        if (!c.launched) {
            continue;
        }
        e2e_case traced = c;
        traced.args.insert(traced.args.begin(), "--verbose");
        traced.err = "running\n  '@L --no-echo --no-restore";
        for (const std::string& entry : *c.launched) {
            traced.err += " " + entry;
        }
        traced.err += "'\n\n";
        check_case(traced);
    }
}

// Runs with VESKHOME=`home` (or without it) and the stand-in's report path.
run_result run_with_home(const std::optional<std::string>& home, const strings& args,
                         const runtime_home& report_home)
{
    strings env = {"STANDIN_REPORT=" + report_home.report()};
    if (home) {
        env.push_back("VESKHOME=" + *home);
    }
    return run_veskrun(report_home, args, env);
}

class default_home : public ::testing::TestWithParam<std::optional<std::string>> {};

// VESKHOME unset or empty: the built-in home, which this machine has no runtime under.
TEST_P(default_home, is_used_when_veskhome_is_unset_or_empty)
{
    if (access("/usr/lib64/VESK", F_OK) == 0) {
        GTEST_SKIP() << "/usr/lib64/VESK exists here";
    }
    const runtime_home report_home;
    const run_result r = run_with_home(GetParam(), {"--verbose", "task1"}, report_home);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "running\n  '/usr/lib64/VESK/bin/VESK --no-echo --no-restore --file=task1'\n\n" +
                         exec_error(ENOENT));
}

INSTANTIATE_TEST_SUITE_P(cases, default_home, ::testing::Values(std::nullopt, std::string()));

TEST(launch, home_is_used_unaltered)
{
    const runtime_home home;
    const run_result r = run_with_home(home.path() + "/", {"s"}, home);
    ASSERT_TRUE(r.launched.has_value());
    EXPECT_EQ(r.launched->argv[0], home.path() + "//bin/VESK");

    const std::string relative = "./" + home.path().substr(1);
    const run_result from_root = [&] {
        const std::string cwd = std::filesystem::current_path();
        std::filesystem::current_path("/");
        run_result result = run_with_home(relative, {"s"}, home);
        std::filesystem::current_path(cwd);
        return result;
    }();
    ASSERT_TRUE(from_root.launched.has_value()) << from_root.err;
    EXPECT_EQ(from_root.launched->argv[0], relative + "/bin/VESK");
}

// A home of `length` characters: the launcher path is length + 9.
std::string home_of_length(std::size_t length)
{
    return "/" + std::string(length - 1, 'h');
}

struct long_home_case {
    const char* name;
    strings args;
    int status;
    std::string out;
    std::string err;
};

class long_home : public ::testing::TestWithParam<long_home_case> {};

// One past the limit: settled before --help and --version, after the empty command line.
TEST_P(long_home, is_refused)
{
    const long_home_case& c = GetParam();
    const runtime_home report_home;
    const run_result r = run_with_home(home_of_length(4096 - 9 + 1), c.args, report_home);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(r.launched.has_value());
}

// clang-format off
const long_home_case long_home_cases[] = {
    {"with_a_script", {"--verbose", "s"}, 1, "", "impossibly long path for VESKHOME\n"},
    {"with_help", {"--help"}, 1, "", "impossibly long path for VESKHOME\n"},
    {"with_version", {"--version"}, 1, "", "impossibly long path for VESKHOME\n"},
    {"with_no_arguments", {}, 1, usage_text, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, long_home, ::testing::ValuesIn(long_home_cases), case_name());

// Exactly at the limit the path is taken and the exec tried (the kernel itself refuses a path
// that long, which is reported like any failed exec).
TEST(launch, launcher_path_of_4096_characters_is_tried)
{
    const runtime_home report_home;
    const std::string home = home_of_length(4096 - 9);
    const run_result r = run_with_home(home, {"--verbose", "s"}, report_home);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "running\n  '" + home + "/bin/VESK --no-echo --no-restore --file=s'\n\n" +
                         exec_error(ENAMETOOLONG));
}

} // namespace
