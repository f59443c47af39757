// SPDX-License-Identifier: MIT
// How the caller's command line becomes the launcher's: options, -e expressions, the script
// file, the script's arguments, and the front-end's own --verbose and --default-packages=.
#include "e2e.h"

namespace {

// The longest script file name and package option the build takes, and one character more.
const std::string longest_name(VESKRUN_LAUNCHER_PATH_MAX, 'f');
const std::string name_past_the_limit = longest_name + 'f';
const std::string packages_prefix = "--default-packages=";
const std::string longest_packages =
    packages_prefix + std::string(VESKRUN_PACKAGE_OPTION_MAX - packages_prefix.size(), 'p');
const std::string packages_past_the_limit = longest_packages + "p";

// clang-format off
const std::vector<e2e_case> translation_cases = {
    // A script file and its arguments.
    {.name = "file_alone", .args = {"task1"}, .launched = strings{"--file=task1"}},
    {.name = "file_with_arguments", .args = {"task1", "a", "b"}, .launched = strings{"--file=task1", "--args", "a", "b"}},
    {.name = "file_with_one_argument_fills_the_vector", .args = {"task1", "10"},
     .launched = strings{"--file=task1", "--args", "10"}},
    {.name = "option_file_then_dashed_argument", .args = {"--vanilla", "s.vesk", "--x"},
     .launched = strings{"--vanilla", "--file=s.vesk", "--args", "--x"}},
    {.name = "arguments_kept_byte_for_byte", .args = {"s", "", " ", "a\tb", "line\nbreak", "\xff\x01", "-e", "--verbose"},
     .launched = strings{"--file=s", "--args", "", " ", "a\tb", "line\nbreak", "\xff\x01", "-e", "--verbose"}},
    {.name = "file_then_e_is_a_script_argument", .args = {"s", "-e", "x"}, .launched = strings{"--file=s", "--args", "-e", "x"}},
    {.name = "verbose_after_file_is_a_script_argument", .args = {"s", "--verbose"},
     .launched = strings{"--file=s", "--args", "--verbose"}},
    {.name = "single_dash_word_is_the_file", .args = {"-x", "y"}, .launched = strings{"--file=-x", "--args", "y"}},
    {.name = "dash_ex_is_the_file", .args = {"-ex"}, .launched = strings{"--file=-ex"}},
    {.name = "dash_capital_e_is_the_file", .args = {"-E"}, .launched = strings{"--file=-E"}},
    {.name = "lone_dash_is_the_file", .args = {"-"}, .launched = strings{"--file=-"}},
    {.name = "empty_argument_is_the_file", .args = {""}, .launched = strings{"--file="}},
    {.name = "file_name_with_blanks_is_whole", .args = {"my script.vesk", "x"},
     .launched = strings{"--file=my script.vesk", "--args", "x"}},
    {.name = "callers_args_before_file_passes_through", .args = {"--args", "s"}, .launched = strings{"--args", "--file=s"}},
    {.name = "dashed_options_pass_through", .args = {"--", "--help", "--version", "--save", "s"},
     .launched = strings{"--", "--help", "--version", "--save", "--file=s"}},
    {.name = "file_name_at_the_limit", .args = {longest_name}, .launched = strings{"--file=" + longest_name}},

    // Expressions.
    {.name = "expression_alone", .args = {"-e", "1+1"}, .launched = strings{"-e", "1+1"}},
    {.name = "two_expressions_then_arguments", .args = {"-e", "a", "-e", "b", "p", "q"},
     .launched = strings{"-e", "a", "-e", "b", "--args", "p", "q"}},
    {.name = "argument_ends_expression_scanning", .args = {"-e", "a", "p", "-e", "q"},
     .launched = strings{"-e", "a", "--args", "p", "-e", "q"}},
    {.name = "option_before_expression", .args = {"--vanilla", "-e", "x"}, .launched = strings{"--vanilla", "-e", "x"}},
    {.name = "e_takes_e_as_its_expression", .args = {"-e", "-e"}, .launched = strings{"-e", "-e"}},
    {.name = "e_takes_an_empty_expression", .args = {"-e", ""}, .launched = strings{"-e", ""}},
    {.name = "e_takes_a_dashed_expression", .args = {"-e", "--verbose", "--x"},
     .launched = strings{"-e", "--verbose", "--args", "--x"}},
    {.name = "verbose_after_expression_is_a_script_argument", .args = {"-e", "x", "--verbose"},
     .launched = strings{"-e", "x", "--args", "--verbose"}},

    // Package option: the list reaches the launcher's environment, not its command line.
    {.name = "package_option", .args = {"--default-packages=a,b", "s"}, .launched = strings{"--file=s"}, .packages = "a,b"},
    {.name = "package_option_empty_list", .args = {"--default-packages=", "s"}, .launched = strings{"--file=s"},
     .packages = ""},
    {.name = "package_option_last_wins", .args = {"--default-packages=a", "--default-packages=b", "s"},
     .launched = strings{"--file=s"}, .packages = "b"},
    {.name = "package_option_replaces_callers", .args = {"--default-packages=a", "--default-packages=b", "s"},
     .env = {"VESK_DEFAULT_PACKAGES=old"}, .launched = strings{"--file=s"}, .packages = "b"},
    {.name = "package_option_at_the_limit", .args = {longest_packages, "s"}, .launched = strings{"--file=s"},
     .packages = longest_packages.substr(packages_prefix.size())},
    {.name = "package_option_without_equals_passes_through", .args = {"--default-packages", "--default-packagesX", "s"},
     .launched = strings{"--default-packages", "--default-packagesX", "--file=s"}},
    {.name = "package_option_after_file_is_a_script_argument", .args = {"s", "--default-packages=a"},
     .launched = strings{"--file=s", "--args", "--default-packages=a"}},

    // --verbose: the "setting" line only for a package option after it, then the trace.
    {.name = "verbose_then_package_option", .args = {"--verbose", "--default-packages=a,b", "s"},
     .err = expected::setting("a,b") + trace_of({"--file=s"}), .launched = strings{"--file=s"},
     .packages = "a,b"},
    {.name = "package_option_then_verbose", .args = {"--default-packages=a,b", "--verbose", "s"},
     .err = trace_of({"--file=s"}), .launched = strings{"--file=s"}, .packages = "a,b"},
    {.name = "verbose_sees_every_package_option",
     .args = {"--verbose", "--default-packages=a", "--default-packages=b", "-e", "x"},
     .err = expected::setting("a") + expected::setting("b") + trace_of({"-e", "x"}),
     .launched = strings{"-e", "x"}, .packages = "b"},

    // The launcher's exit status is the caller's.
    {.name = "launcher_status_1", .args = {"s"}, .env = {"STANDIN_STATUS=1"}, .status = 1, .launched = strings{"--file=s"}},
    {.name = "launcher_status_7", .args = {"s"}, .env = {"STANDIN_STATUS=7"}, .status = 7, .launched = strings{"--file=s"}},
    {.name = "launcher_status_255", .args = {"s"}, .env = {"STANDIN_STATUS=255"}, .status = 255,
     .launched = strings{"--file=s"}},

    // Errors: the first offending argument decides, and what earlier arguments did stays done.
    {.name = "e_as_last_argument", .args = {"-e"}, .status = 1, .err = expected::missing_expression},
    {.name = "e_as_last_after_option", .args = {"--vanilla", "-e"}, .status = 1, .err = expected::missing_expression},
    {.name = "e_as_last_after_expression", .args = {"-e", "x", "-e"}, .status = 1,
     .err = expected::missing_expression},
    {.name = "options_only", .args = {"--vanilla"}, .status = 1, .err = expected::missing_file},
    {.name = "verbose_and_option_only", .args = {"--vanilla", "--verbose"}, .status = 1, .err = expected::missing_file},
    {.name = "verbose_alone", .args = {"--verbose"}, .status = 1, .err = expected::missing_file},
    {.name = "help_with_trailing_blank", .args = {"--help "}, .status = 1, .err = expected::missing_file},
    {.name = "help_and_version_together", .args = {"--help", "--version"}, .status = 1, .err = expected::missing_file},
    {.name = "file_name_past_the_limit", .args = {name_past_the_limit}, .status = 1, .err = expected::long_file},
    {.name = "file_name_too_long_after_options", .args = {"--verbose", "--vanilla", name_past_the_limit, "x"}, .status = 1,
     .err = expected::long_file},
    {.name = "package_option_past_the_limit", .args = {packages_past_the_limit, "s"}, .status = 1,
     .err = expected::package_refused},
    {.name = "long_package_option_wins_over_later_errors", .args = {packages_past_the_limit, "-e"}, .status = 1,
     .err = expected::package_refused},
    {.name = "verbose_package_option_only", .args = {"--verbose", "--default-packages=a"}, .status = 1,
     .err = expected::setting("a") + expected::missing_file},
    {.name = "verbose_setting_then_long_package_option", .args = {"--verbose", "--default-packages=a", packages_past_the_limit, "s"},
     .status = 1, .err = expected::setting("a") + expected::package_refused},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(translation, e2e, ::testing::ValuesIn(translation_cases), case_name());
INSTANTIATE_TEST_SUITE_P(translation, e2e_verbose, ::testing::ValuesIn(launching(translation_cases)),
                         case_name());

} // namespace
