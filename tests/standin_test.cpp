// SPDX-License-Identifier: MIT
// The stand-in launcher's readable report, which the dry-run home shows users: every byte told
// apart, no line forged, and a report that could not be written not passed off as written.
#include <unistd.h>

#include "e2e.h"

namespace {

struct readable_case {
    const char* name = "";
    strings argv = {};
    strings env = {};
    std::string out = "";
};

std::ostream& operator<<(std::ostream& os, const readable_case& c)
{
    return os << c.name;
}

class standin_readable : public ::testing::TestWithParam<readable_case> {};

TEST_P(standin_readable, reports_exactly)
{
    const readable_case& c = GetParam();
    const run_result r = run_program(paths().standin, c.argv, c.env);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
}

// clang-format off
const readable_case readable_cases[] = {
    {.name = "arguments_and_values_escaped",
     .argv = {"VESK", "a b", "it's", "tab\there", "\xff"},
     .env = {"VESKHOME=/h", "OTHER=x", "VESK_DEFAULT_PACKAGES=a\nb"},
     .out = "The VESK launcher stand-in was started with 5 arguments:\n"
            "  argv[0] = 'VESK'\n"
            "  argv[1] = 'a b'\n"
            "  argv[2] = 'it\\'s'\n"
            "  argv[3] = 'tab\\there'\n"
            "  argv[4] = '\\xff'\n"
            "and these VESK variables in its environment:\n"
            "  VESKHOME='/h'\n"
            "  VESK_DEFAULT_PACKAGES='a\\nb'\n"},
    // A name holding a newline could otherwise print a line that looks like an argument.
    {.name = "names_escaped", .argv = {"VESK"}, .env = {"VESK\n  argv[1] = 'forged'=x"},
     .out = "The VESK launcher stand-in was started with 1 arguments:\n"
            "  argv[0] = 'VESK'\n"
            "and these VESK variables in its environment:\n"
            "  VESK\\n  argv[1] =' \\'forged\\'=x'\n"},
    {.name = "entry_without_equals_differs_from_empty_value", .argv = {"VESK"}, .env = {"VESK_A", "VESK_B="},
     .out = "The VESK launcher stand-in was started with 1 arguments:\n"
            "  argv[0] = 'VESK'\n"
            "and these VESK variables in its environment:\n"
            "  VESK_A (no '=', so no value)\n"
            "  VESK_B=''\n"},
    {.name = "no_vesk_variables", .argv = {"VESK"}, .env = {"PATH=/bin"},
     .out = "The VESK launcher stand-in was started with 1 arguments:\n"
            "  argv[0] = 'VESK'\n"
            "and these VESK variables in its environment:\n"
            "  (none)\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, standin_readable, ::testing::ValuesIn(readable_cases), case_name());

// A report that cannot be written (a full disk, a reader that has gone, a file-size limit) is
// lost, and the stand-in says so, whatever status it was asked for; it never dies by the signal.
TEST(standin, failed_write_is_reported)
{
    const scratch_dir dir;
    const struct {
        const char* name;
        run_options options;
    } ways[] = {
        {"full disk", {.stdout_file = "/dev/full"}},
        {"reader gone", {.dead_stdout = true}},
        {"file-size limit", {.file_size_limit = 16, .stdout_file = dir.path() + "/out"}},
    };
    for (const auto& way : ways) {
        if (way.options.stdout_file == "/dev/full" && access("/dev/full", W_OK) != 0) {
            continue;
        }
        for (const strings& env : {strings{}, strings{"STANDIN_STATUS=0"}}) {
            SCOPED_TRACE(way.name);
            const run_result r = run_program(paths().standin, {"VESK", "x"}, env, way.options);
            ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
            EXPECT_EQ(r.status, 99);
            EXPECT_EQ(r.err, "VESK stand-in: cannot write the report to standard output\n");
        }
    }
}

// STANDIN_STATUS is decimal digits alone, 0 to 255; anything else is said, with status 99.
TEST(standin, status_is_digits_alone)
{
    const std::pair<std::string, int> statuses[] = {
        {"", 0},    {"0", 0},   {"7", 7},   {"007", 7}, {"255", 255}, {"256", 99},
        {" 7", 99}, {"+7", 99}, {"-1", 99}, {"7 ", 99}, {"x", 99},    {"99999999999999999999", 99},
    };
    for (const auto& [text, status] : statuses) {
        SCOPED_TRACE("STANDIN_STATUS='" + text + "'");
        run_options options;
        options.stdout_file = "/dev/null";
        const run_result r = run_program(paths().standin, {"VESK"}, {"STANDIN_STATUS=" + text}, options);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.err,
                  status == 99 ? "VESK stand-in: STANDIN_STATUS must be a number from 0 to 255\n" : "");
    }
}

} // namespace
