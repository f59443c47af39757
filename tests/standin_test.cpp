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

INSTANTIATE_TEST_SUITE_P(cases, standin_readable, ::testing::ValuesIn(readable_cases), case_name());

// A full disk: the report is lost, and the stand-in says so, whatever status it was asked for.
TEST(standin, failed_write_is_reported)
{
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    for (const strings& env : {strings{}, strings{"STANDIN_STATUS=0"}}) {
        run_options options;
        options.stdout_file = "/dev/full";
        const run_result r = run_program(paths().standin, {"VESK", "x"}, env, options);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 99);
        EXPECT_EQ(r.err, "VESK stand-in: cannot write the report to standard output\n");
    }
}

} // namespace
