// SPDX-License-Identifier: MIT
// A first argument that begins with two dashes and holds several words, as a #! line hands it
// over, is taken apart before anything else looks at the command line.
#include <unistd.h>

#include "e2e.h"

namespace {

// clang-format off
const std::vector<e2e_case> split_cases = {
    {.name = "two_options_then_file", .args = {"--vanilla --verbose", "s"}, .err = trace_of({"--vanilla", "--file=s"}),
     .launched = strings{"--vanilla", "--file=s"}},
    {.name = "runs_of_blanks_and_tabs", .args = {"--a \t  --b", "f"}, .launched = strings{"--a", "--b", "--file=f"}},
    {.name = "tab_after_bare_dashes", .args = {"--\t--b", "f"}, .launched = strings{"--", "--b", "--file=f"}},
    {.name = "plain_word_becomes_the_file", .args = {"--vanilla script", "x"},
     .launched = strings{"--vanilla", "--file=script", "--args", "x"}},
    {.name = "words_after_the_file_are_script_arguments", .args = {"--vanilla s a\tb", "c"},
     .launched = strings{"--vanilla", "--file=s", "--args", "a", "b", "c"}},
    {.name = "last_word_e_takes_the_next_argument", .args = {"--vanilla -e", "1+1"},
     .launched = strings{"--vanilla", "-e", "1+1"}},
    {.name = "package_list_ends_at_the_blank", .args = {"--default-packages=a b", "f"},
     .launched = strings{"--file=b", "--args", "f"}, .packages = "a"},
    {.name = "shebang_style_options", .args = {"--vanilla --verbose --default-packages=a,b", "s", "x"},
     .err = expected::setting("a,b") + trace_of({"--vanilla", "--file=s", "--args", "x"}),
     .launched = strings{"--vanilla", "--file=s", "--args", "x"}, .packages = "a,b"},

    // Not split: one word, other white space, no leading pair of dashes, not the first argument.
    {.name = "trailing_blanks_stay", .args = {"--vanilla  ", "s"}, .launched = strings{"--vanilla  ", "--file=s"}},
    {.name = "leading_blank_is_a_file_name", .args = {" --a --b"}, .launched = strings{"--file= --a --b"}},
    {.name = "newline_does_not_separate", .args = {"--a\n--b", "s"}, .launched = strings{"--a\n--b", "--file=s"}},
    {.name = "carriage_return_does_not_separate", .args = {"--a\r--b", "s"}, .launched = strings{"--a\r--b", "--file=s"}},
    {.name = "vertical_tab_does_not_separate", .args = {"--a\v--b", "s"}, .launched = strings{"--a\v--b", "--file=s"}},
    {.name = "form_feed_does_not_separate", .args = {"--a\f--b", "s"}, .launched = strings{"--a\f--b", "--file=s"}},
    {.name = "single_dash_with_blanks_is_the_file", .args = {"-x y z", "a"},
     .launched = strings{"--file=-x y z", "--args", "a"}},
    {.name = "e_with_blanks_is_the_file", .args = {"-e x y"}, .launched = strings{"--file=-e x y"}},
    {.name = "second_argument_is_never_split", .args = {"--vanilla", "--a --b", "s", "--c --d"},
     .launched = strings{"--vanilla", "--a --b", "--file=s", "--args", "--c --d"}},

    // The help check and translation see the new argument count.
    {.name = "help_and_version_are_no_lone_request", .args = {"--help --version"}, .status = 1,
     .err = expected::missing_file},
    {.name = "split_options_only", .args = {"--a --b"}, .status = 1, .err = expected::missing_file},
    {.name = "split_ending_in_e", .args = {"--vanilla -e"}, .status = 1, .err = expected::missing_expression},
    {.name = "lone_help_with_blank_is_not_split", .args = {"--help "}, .status = 1, .err = expected::missing_file},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(split, e2e, ::testing::ValuesIn(split_cases), case_name());

// The real thing: the kernel reads the #! line and starts Veskrun with it.
struct shebang_case {
    const char* name = "";
    std::string line = "";         // after "#!", with "@V" for Veskrun; every line has --verbose
    strings launched_options = {}; // before the script's own entries
    std::optional<std::string> packages = std::nullopt;
    std::string err = ""; // before the trace
};

std::ostream& operator<<(std::ostream& os, const shebang_case& c)
{
    return os << c.name;
}

class shebang : public ::testing::TestWithParam<shebang_case> {};

TEST_P(shebang, script_runs_through_the_kernel)
{
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "the kernel cannot start a Veskrun for another processor as an interpreter";
    }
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
    std::string trace = trace_of(rest);
    trace.replace(trace.find("@L"), 2, home.launcher());
    EXPECT_EQ(r.err, c.err + trace);
    ASSERT_TRUE(r.launched.has_value());
    EXPECT_EQ(r.launched->argv, launcher_vector(home.launcher(), rest));
    expect_environment(r.launched->env, base_env(home), c.packages, std::nullopt);
}

// clang-format off
const shebang_case shebang_cases[] = {
    {.name = "options_on_the_line", .line = "@V --vanilla --verbose --default-packages=a,b",
     .launched_options = {"--vanilla"}, .packages = "a,b", .err = expected::setting("a,b")},
    {.name = "through_env_split", .line = "/usr/bin/env -S @V --vanilla --verbose --default-packages=a,b",
     .launched_options = {"--vanilla"}, .packages = "a,b", .err = expected::setting("a,b")},
    // Saved with CRLF line ends: the carriage return stays on the last word of the line.
    {.name = "crlf_line_end", .line = "@V --verbose --vanilla\r", .launched_options = {"--vanilla\r"}},
    {.name = "crlf_line_end_lands_on_the_package_list", .line = "@V --vanilla --verbose --default-packages=a,b\r",
     .launched_options = {"--vanilla"}, .packages = "a,b\r", .err = expected::setting("a,b\r")},
    // env -S takes the carriage return for white space, and drops it.
    {.name = "crlf_line_end_through_env_split",
     .line = "/usr/bin/env -S @V --vanilla --verbose --default-packages=a,b\r", .launched_options = {"--vanilla"},
     .packages = "a,b", .err = expected::setting("a,b")},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, shebang, ::testing::ValuesIn(shebang_cases), case_name());

} // namespace
