// A first argument that begins with two dashes and holds several words, as a #! line hands it
// over, is taken apart before anything else looks at the command line.
#include <unistd.h>

#include "e2e.h"

namespace {

class split : public ::testing::TestWithParam<e2e_case> {};

TEST_P(split, launches_as_if_given_separately)
{
    check_case(GetParam());
}

// clang-format off
const e2e_case split_cases[] = {
    {"two_options_then_file", {"--vanilla --verbose", "s"}, {}, 0,
     "running\n  '@L --no-echo --no-restore --vanilla --file=s'\n\n", strings{"--vanilla", "--file=s"}},
    {"runs_of_blanks_and_tabs", {"--a \t  --b", "f"}, {}, 0, "", strings{"--a", "--b", "--file=f"}},
    {"tab_after_bare_dashes", {"--\t--b", "f"}, {}, 0, "", strings{"--", "--b", "--file=f"}},
    {"plain_word_becomes_the_file", {"--vanilla script", "x"}, {}, 0, "",
     strings{"--vanilla", "--file=script", "--args", "x"}},
    {"words_after_the_file_are_script_arguments", {"--vanilla s a\tb", "c"}, {}, 0, "",
     strings{"--vanilla", "--file=s", "--args", "a", "b", "c"}},
    {"last_word_e_takes_the_next_argument", {"--vanilla -e", "1+1"}, {}, 0, "", strings{"--vanilla", "-e", "1+1"}},
    {"package_list_ends_at_the_blank", {"--default-packages=a b", "f"}, {}, 0, "",
     strings{"--file=b", "--args", "f"}, "a"},
    {"shebang_style_options", {"--vanilla --verbose --default-packages=a,b", "s", "x"}, {}, 0,
     "setting 'VESK_DEFAULT_PACKAGES=a,b'\nrunning\n  '@L --no-echo --no-restore --vanilla --file=s --args x'\n\n",
     strings{"--vanilla", "--file=s", "--args", "x"}, "a,b"},

    // Not split: one word, other white space, no leading pair of dashes, not the first argument.
    {"trailing_blanks_stay", {"--vanilla  ", "s"}, {}, 0, "", strings{"--vanilla  ", "--file=s"}},
    {"leading_blank_is_a_file_name", {" --a --b"}, {}, 0, "", strings{"--file= --a --b"}},
    {"newline_does_not_separate", {"--a\n--b", "s"}, {}, 0, "", strings{"--a\n--b", "--file=s"}},
    {"carriage_return_does_not_separate", {"--a\r--b", "s"}, {}, 0, "", strings{"--a\r--b", "--file=s"}},
    {"vertical_tab_does_not_separate", {"--a\v--b", "s"}, {}, 0, "", strings{"--a\v--b", "--file=s"}},
    {"form_feed_does_not_separate", {"--a\f--b", "s"}, {}, 0, "", strings{"--a\f--b", "--file=s"}},
    {"single_dash_with_blanks_is_the_file", {"-x y z", "a"}, {}, 0, "", strings{"--file=-x y z", "--args", "a"}},
    {"e_with_blanks_is_the_file", {"-e x y"}, {}, 0, "", strings{"--file=-e x y"}},
    {"second_argument_is_never_split", {"--vanilla", "--a --b", "s", "--c --d"}, {}, 0, "",
     strings{"--vanilla", "--a --b", "--file=s", "--args", "--c --d"}},

    // The help check and translation see the new argument count.
    {"help_and_version_are_no_lone_request", {"--help --version"}, {}, 1, "file name is missing\n"},
    {"split_options_only", {"--a --b"}, {}, 1, "file name is missing\n"},
    {"split_ending_in_e", {"--vanilla -e"}, {}, 1, "-e not followed by an expression\n"},
    {"lone_help_with_blank_is_not_split", {"--help "}, {}, 1, "file name is missing\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, split, ::testing::ValuesIn(split_cases), case_name());

// The real thing: the kernel reads the #! line and starts Veskrun with it.
struct shebang_case {
    const char* name;
    std::string line; // after "#!", with "@V" for Veskrun; every line has --verbose
    strings launched_options;
    std::optional<std::string> packages;
    std::string err; // before the trace
};

std::ostream& operator<<(std::ostream& os, const shebang_case& c)
{
    return os << c.name;
}

class shebang : public ::testing::TestWithParam<shebang_case> {};

TEST_P(shebang, script_runs_through_the_kernel)
{
    const shebang_case& c = GetParam();
    const runtime_home home;
    // #! lines are short; a link keeps the interpreter's path well inside the limit.
    const std::string veskrun = home.path() + "/Veskrun";
    ASSERT_EQ(symlink(paths().veskrun.c_str(), veskrun.c_str()), 0);
    std::string line = c.line;
    line.replace(line.find("@V"), 2, veskrun);
    const std::string script = home.path() + "/task.vesk";
    write_file(script, "#!" + line + "\ncat(commandArgs(TRUE))\n", 0755);

    run_options options;
    options.report_path = home.report();
    const run_result r = run_program(script, {script, "x", "two words"}, base_env(home), options);
    ASSERT_EQ(r.exec_errno, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    strings rest = c.launched_options;
    rest.insert(rest.end(), {"--file=" + script, "--args", "x", "two words"});
    std::string trace = "running\n  '" + home.launcher() + " --no-echo --no-restore";
    for (const std::string& entry : rest) {
        trace += " " + entry;
    }
    EXPECT_EQ(r.err, c.err + trace + "'\n\n");
    ASSERT_TRUE(r.launched.has_value());
    EXPECT_EQ(r.launched->argv, launcher_vector(home.launcher(), rest)) << show(r.launched->argv);
    expect_environment(r.launched->env, base_env(home), c.packages, std::nullopt);
}

// clang-format off
const shebang_case shebang_cases[] = {
    {"options_on_the_line", "@V --vanilla --verbose --default-packages=a,b", {"--vanilla"}, "a,b",
     "setting 'VESK_DEFAULT_PACKAGES=a,b'\n"},
    {"through_env_split", "/usr/bin/env -S @V --vanilla --verbose --default-packages=a,b", {"--vanilla"}, "a,b",
     "setting 'VESK_DEFAULT_PACKAGES=a,b'\n"},
    // Saved with CRLF line ends: the carriage return stays on the last option.
    {"crlf_line_end", "@V --verbose --vanilla\r", {"--vanilla\r"}, std::nullopt, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, shebang, ::testing::ValuesIn(shebang_cases), case_name());

} // namespace
