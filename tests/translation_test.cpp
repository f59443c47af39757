// How the caller's command line becomes the launcher's: options, -e expressions, the script
// file, the script's arguments, and the front-end's own --verbose and --default-packages=.
#include "e2e.h"

namespace {

const std::string long_name_4096(4096, 'f');
const std::string packages_1000 = "--default-packages=" + std::string(1000 - 19, 'p');

class translation : public ::testing::TestWithParam<e2e_case> {};

TEST_P(translation, launches_exactly)
{
    check_case(GetParam());
}

// clang-format off
const e2e_case translation_cases[] = {
    // A script file and its arguments.
    {"file_alone", {"task1"}, {}, 0, "", strings{"--file=task1"}},
    {"file_with_arguments", {"task1", "a", "b"}, {}, 0, "", strings{"--file=task1", "--args", "a", "b"}},
    {"file_with_one_argument_fills_the_vector", {"task1", "10"}, {}, 0, "", strings{"--file=task1", "--args", "10"}},
    {"option_file_then_dashed_argument", {"--vanilla", "s.vesk", "--x"}, {}, 0, "",
     strings{"--vanilla", "--file=s.vesk", "--args", "--x"}},
    {"arguments_kept_byte_for_byte", {"s", "", " ", "a\tb", "line\nbreak", "\xff\x01", "-e", "--verbose"}, {}, 0, "",
     strings{"--file=s", "--args", "", " ", "a\tb", "line\nbreak", "\xff\x01", "-e", "--verbose"}},
    {"file_then_e_is_a_script_argument", {"s", "-e", "x"}, {}, 0, "", strings{"--file=s", "--args", "-e", "x"}},
    {"verbose_after_file_is_a_script_argument", {"s", "--verbose"}, {}, 0, "", strings{"--file=s", "--args", "--verbose"}},
    {"single_dash_word_is_the_file", {"-x", "y"}, {}, 0, "", strings{"--file=-x", "--args", "y"}},
    {"dash_ex_is_the_file", {"-ex"}, {}, 0, "", strings{"--file=-ex"}},
    {"dash_capital_e_is_the_file", {"-E"}, {}, 0, "", strings{"--file=-E"}},
    {"lone_dash_is_the_file", {"-"}, {}, 0, "", strings{"--file=-"}},
    {"empty_argument_is_the_file", {""}, {}, 0, "", strings{"--file="}},
    {"file_name_with_blanks_is_whole", {"my script.vesk", "x"}, {}, 0, "", strings{"--file=my script.vesk", "--args", "x"}},
    {"caller_args_before_file_passes_through", {"--args", "s"}, {}, 0, "", strings{"--args", "--file=s"}},
    {"dashed_options_pass_through", {"--", "--help", "--version", "--save", "s"}, {}, 0, "",
     strings{"--", "--help", "--version", "--save", "--file=s"}},
    {"file_name_of_4096_characters", {long_name_4096}, {}, 0, "", strings{"--file=" + long_name_4096}},

    // Expressions.
    {"expression_alone", {"-e", "1+1"}, {}, 0, "", strings{"-e", "1+1"}},
    {"two_expressions_then_arguments", {"-e", "a", "-e", "b", "p", "q"}, {}, 0, "",
     strings{"-e", "a", "-e", "b", "--args", "p", "q"}},
    {"argument_ends_expression_scanning", {"-e", "a", "p", "-e", "q"}, {}, 0, "",
     strings{"-e", "a", "--args", "p", "-e", "q"}},
    {"option_before_expression", {"--vanilla", "-e", "x"}, {}, 0, "", strings{"--vanilla", "-e", "x"}},
    {"e_takes_e_as_its_expression", {"-e", "-e"}, {}, 0, "", strings{"-e", "-e"}},
    {"e_takes_an_empty_expression", {"-e", ""}, {}, 0, "", strings{"-e", ""}},
    {"e_takes_a_dashed_expression", {"-e", "--verbose", "--x"}, {}, 0, "", strings{"-e", "--verbose", "--args", "--x"}},
    {"verbose_after_expression_is_a_script_argument", {"-e", "x", "--verbose"}, {}, 0, "",
     strings{"-e", "x", "--args", "--verbose"}},

    // Package option: the list reaches the launcher's environment, not its command line.
    {"package_option", {"--default-packages=a,b", "s"}, {}, 0, "", strings{"--file=s"}, "a,b"},
    {"package_option_empty_list", {"--default-packages=", "s"}, {}, 0, "", strings{"--file=s"}, ""},
    {"package_option_last_wins", {"--default-packages=a", "--default-packages=b", "s"}, {}, 0, "", strings{"--file=s"}, "b"},
    {"package_option_replaces_callers", {"--default-packages=a", "--default-packages=b", "s"},
     {"VESK_DEFAULT_PACKAGES=old"}, 0, "", strings{"--file=s"}, "b"},
    {"package_option_of_1000_characters", {packages_1000, "s"}, {}, 0, "", strings{"--file=s"}, packages_1000.substr(19)},
    {"package_option_without_equals_passes_through", {"--default-packages", "--default-packagesX", "s"}, {}, 0, "",
     strings{"--default-packages", "--default-packagesX", "--file=s"}},
    {"package_option_after_file_is_a_script_argument", {"s", "--default-packages=a"}, {}, 0, "",
     strings{"--file=s", "--args", "--default-packages=a"}},

    // --verbose: the "setting" line only for a package option after it, then the trace.
    {"verbose_then_package_option", {"--verbose", "--default-packages=a,b", "s"}, {}, 0,
     "setting 'VESK_DEFAULT_PACKAGES=a,b'\nrunning\n  '@L --no-echo --no-restore --file=s'\n\n", strings{"--file=s"}, "a,b"},
    {"package_option_then_verbose", {"--default-packages=a,b", "--verbose", "s"}, {}, 0,
     "running\n  '@L --no-echo --no-restore --file=s'\n\n", strings{"--file=s"}, "a,b"},
    {"verbose_sees_every_package_option", {"--verbose", "--default-packages=a", "--default-packages=b", "-e", "x"}, {}, 0,
     "setting 'VESK_DEFAULT_PACKAGES=a'\nsetting 'VESK_DEFAULT_PACKAGES=b'\nrunning\n  '@L --no-echo --no-restore -e x'\n\n",
     strings{"-e", "x"}, "b"},

    // The launcher's exit status is the caller's.
    {"launcher_status_1", {"s"}, {"STANDIN_STATUS=1"}, 1, "", strings{"--file=s"}},
    {"launcher_status_7", {"s"}, {"STANDIN_STATUS=7"}, 7, "", strings{"--file=s"}},
    {"launcher_status_255", {"s"}, {"STANDIN_STATUS=255"}, 255, "", strings{"--file=s"}},
};
// clang-format on

// The expected trace names the home, which each case makes anew: "@L" stands for its launcher.
INSTANTIATE_TEST_SUITE_P(cases, translation, ::testing::ValuesIn(translation_cases), case_name());

class translation_error : public ::testing::TestWithParam<e2e_case> {};

TEST_P(translation_error, ends_with_its_message)
{
    check_case(GetParam());
}

const std::string long_name_4097(4097, 'f');
const std::string packages_1001 = packages_1000 + "p";

// clang-format off
const e2e_case translation_errors[] = {
    {"e_as_last_argument", {"-e"}, {}, 1, "-e not followed by an expression\n"},
    {"e_as_last_after_option", {"--vanilla", "-e"}, {}, 1, "-e not followed by an expression\n"},
    {"e_as_last_after_expression", {"-e", "x", "-e"}, {}, 1, "-e not followed by an expression\n"},
    {"options_only", {"--vanilla"}, {}, 1, "file name is missing\n"},
    {"verbose_and_option_only", {"--vanilla", "--verbose"}, {}, 1, "file name is missing\n"},
    {"verbose_alone", {"--verbose"}, {}, 1, "file name is missing\n"},
    {"help_with_trailing_blank", {"--help "}, {}, 1, "file name is missing\n"},
    {"help_and_version_together", {"--help", "--version"}, {}, 1, "file name is missing\n"},
    {"file_name_of_4097_characters", {long_name_4097}, {}, 1, "file name is too long\n"},
    {"file_name_too_long_after_options", {"--verbose", "--vanilla", long_name_4097, "x"}, {}, 1, "file name is too long\n"},
    {"package_option_of_1001_characters", {packages_1001, "s"}, {}, 1, "unable to set VESK_DEFAULT_PACKAGES\n"},
    {"long_package_option_wins_over_later_errors", {packages_1001, "-e"}, {}, 1, "unable to set VESK_DEFAULT_PACKAGES\n"},
    {"verbose_package_option_only", {"--verbose", "--default-packages=a"}, {}, 1,
     "setting 'VESK_DEFAULT_PACKAGES=a'\nfile name is missing\n"},
    {"verbose_setting_then_long_package_option", {"--verbose", "--default-packages=a", packages_1001, "s"}, {}, 1,
     "setting 'VESK_DEFAULT_PACKAGES=a'\nunable to set VESK_DEFAULT_PACKAGES\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, translation_error, ::testing::ValuesIn(translation_errors), case_name());

} // namespace
