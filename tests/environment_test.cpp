// SPDX-License-Identifier: MIT
// The package list and architecture the runtime starts with, in their order of precedence.
// Every row runs against the shipped build (no BUILD_ARCH) and against a build configured with
// one, so both architecture rules are seen on every run.
#include "e2e.h"

namespace {

// Expected when VESK_SCRIPT_LEGACY is exactly "yes" and nothing ranked higher applies: no option,
// no script list within the limit, no list from the caller. A caller's empty list still counts as
// one, so that row expects "" and not this text. Taking it from the macro keeps the list from
// being spelled out a second time here.
constexpr char legacy_packages[] = LEGACY_DEFAULT_PACKAGES;

// The longest VESK_SCRIPT_DEFAULT_PACKAGES value taken: "VESK_DEFAULT_PACKAGES=" and it fill
// one assignment.
const std::string script_list_at_limit(VESKRUN_ASSIGNMENT_MAX - std::string("VESK_DEFAULT_PACKAGES=").size(),
                                       's');
// One character too many. The name and its '=' take 22 characters, so the list above makes an
// assignment of exactly VESKRUN_ASSIGNMENT_MAX and this one makes it one longer. The rows expect
// such a list to be ignored whole, not cut short: the caller's "old" stays, or the legacy list
// applies, or no list is set. It must stay below script_list_at_limit, since these strings are
// initialized in the order they are defined.
const std::string script_list_past_limit = script_list_at_limit + 's';

// Unrelated variables that must pass through untouched, around the row's own.
strings around(const strings& own)
{
    // EMPTY= is set but has no value, so dropping empty variables would show.
    strings env = {"PATH=/usr/bin:/bin", "EMPTY="};
    // The row's entries keep their order and their repeats, which the rows built on duplicates
    // depend on.
    env.insert(env.end(), own.begin(), own.end());
    // The first entry has '=' inside its value, so only the first '=' may end the name. The second
    // begins with VESK but lacks the underscore, so a match on that short prefix would wrongly
    // catch it.
    env.insert(env.end(), {"EQUALS=a=b=c", "VESKX=not ours"});
    // Four entries when the row adds none, seven when it adds the three of duplicates.
    return env;
}

const strings script = {"s"};
// The script name reaches the launcher as --file=s, while the row that passes -e x expects those
// two arguments unchanged.
const strings script_launched = {"--file=s"};
// The option is used up on the way: rows with these arguments still expect script_launched, and
// "opt" shows up only as their package list.
const strings option = {"--default-packages=opt", "s"};
// A caller's environment built by hand, with the name twice.
const strings duplicates = {"VESK_DEFAULT_PACKAGES=first", "BETWEEN=1", "VESK_DEFAULT_PACKAGES=second"};

// clang-format off
const std::vector<e2e_case> env_cases = {
    {.name = "nothing_set", .args = script, .env = around({}), .launched = script_launched},
    {.name = "option", .args = option, .env = around({}), .launched = script_launched, .packages = "opt"},
    {.name = "script_packages", .args = script, .env = around({"VESK_SCRIPT_DEFAULT_PACKAGES=abc"}),
     .launched = script_launched, .packages = "abc"},
    {.name = "script_packages_empty", .args = script, .env = around({"VESK_SCRIPT_DEFAULT_PACKAGES="}),
     .launched = script_launched, .packages = ""},
    {.name = "option_wins_over_script_packages", .args = option, .env = around({"VESK_SCRIPT_DEFAULT_PACKAGES=abc"}),
     .launched = script_launched, .packages = "opt"},
    {.name = "script_packages_replace_callers", .args = script,
     .env = around({"VESK_DEFAULT_PACKAGES=old", "VESK_SCRIPT_DEFAULT_PACKAGES=abc"}), .launched = script_launched,
     .packages = "abc"},
    {.name = "script_packages_at_the_limit", .args = script,
     .env = around({"VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_at_limit}), .launched = script_launched,
     .packages = script_list_at_limit},
    {.name = "script_packages_past_the_limit_keep_callers", .args = script,
     .env = around({"VESK_DEFAULT_PACKAGES=old", "VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_past_limit}),
     .launched = script_launched, .packages = "old"},
    {.name = "script_packages_past_the_limit_alone", .args = script,
     .env = around({"VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_past_limit}), .launched = script_launched},
    {.name = "callers_packages", .args = script, .env = around({"VESK_DEFAULT_PACKAGES=old"}),
     .launched = script_launched, .packages = "old"},
    {.name = "legacy", .args = script, .env = around({"VESK_SCRIPT_LEGACY=yes"}), .launched = script_launched,
     .packages = legacy_packages},
    {.name = "legacy_loses_to_callers", .args = script,
     .env = around({"VESK_SCRIPT_LEGACY=yes", "VESK_DEFAULT_PACKAGES=old"}), .launched = script_launched,
     .packages = "old"},
    {.name = "legacy_loses_to_callers_empty_list", .args = script,
     .env = around({"VESK_DEFAULT_PACKAGES=", "VESK_SCRIPT_LEGACY=yes"}), .launched = script_launched,
     .packages = ""},
    {.name = "legacy_loses_to_option", .args = option, .env = around({"VESK_SCRIPT_LEGACY=yes"}),
     .launched = script_launched, .packages = "opt"},
    {.name = "legacy_loses_to_script_packages", .args = script,
     .env = around({"VESK_SCRIPT_LEGACY=yes", "VESK_SCRIPT_DEFAULT_PACKAGES=abc"}), .launched = script_launched,
     .packages = "abc"},
    {.name = "legacy_after_overlong_script_packages", .args = script,
     .env = around({"VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_past_limit, "VESK_SCRIPT_LEGACY=yes"}),
     .launched = script_launched, .packages = legacy_packages},
    {.name = "legacy_upper_case_is_not_legacy", .args = script, .env = around({"VESK_SCRIPT_LEGACY=YES"}),
     .launched = script_launched},
    {.name = "legacy_no", .args = script, .env = around({"VESK_SCRIPT_LEGACY=no"}), .launched = script_launched},
    {.name = "legacy_with_blank_is_not_legacy", .args = script, .env = around({"VESK_SCRIPT_LEGACY=yes "}),
     .launched = script_launched},
    {.name = "callers_arch_passes_unchanged", .args = script, .env = around({"VESK_ARCH=/other"}),
     .launched = script_launched},
    {.name = "callers_empty_arch_passes_unchanged", .args = script, .env = around({"VESK_ARCH="}),
     .launched = script_launched},
    {.name = "option_and_arch_both_arrive", .args = {"--default-packages=a,b", "-e", "x"}, .env = around({}),
     .launched = strings{"-e", "x"}, .packages = "a,b"},
    // The defaults write nothing, even under --verbose: the trace is all there is.
    {.name = "defaults_write_nothing_under_verbose", .args = {"--verbose", "s"},
     .env = around({"VESK_SCRIPT_DEFAULT_PACKAGES=abc"}), .err = trace_of(script_launched),
     .launched = script_launched, .packages = "abc"},

    // Whatever Veskrun sets is the one entry of its name, however many the caller had; what it
    // does not set passes as the caller gave it.
    {.name = "duplicates_replaced_by_the_option", .args = option, .env = around(duplicates),
     .launched = script_launched, .packages = "opt"},
    {.name = "duplicates_replaced_by_each_option", .args = {"--default-packages=a", "--default-packages=b", "s"},
     .env = around(duplicates), .launched = script_launched, .packages = "b"},
    {.name = "duplicates_replaced_by_script_packages", .args = script,
     .env = around({duplicates[0], duplicates[1], duplicates[2], "VESK_SCRIPT_DEFAULT_PACKAGES=abc"}),
     .launched = script_launched, .packages = "abc"},
    {.name = "duplicates_pass_when_nothing_is_set", .args = script,
     .env = around({duplicates[0], duplicates[1], duplicates[2], "VESK_SCRIPT_LEGACY=yes"}),
     .launched = script_launched, .callers_packages_pass = true},
};
// clang-format on

std::vector<e2e_case> on(build binary, std::vector<e2e_case> rows)
{
    // By reference, or the assignment would change a copy and be lost. The rows themselves came in
    // by value, so env_cases stays as written and serves both calls below.
    for (e2e_case& row : rows) {
        // Replaces any build a row named itself, so setting .binary in env_cases has no effect.
        row.binary = binary;
    }
    return rows;
}

// Both instantiations feed the same rows to the same suite, so the differing prefixes are what
// tell their tests apart.
INSTANTIATE_TEST_SUITE_P(environment_shipped, e2e, ::testing::ValuesIn(on(build::shipped, env_cases)),
                         case_name());
// The build is the only field that differs from the run above. A new row must therefore hold for
// both builds, and any difference in the expected architecture has to follow from the build, as no
// row states one.
INSTANTIATE_TEST_SUITE_P(environment_archtest, e2e, ::testing::ValuesIn(on(build::archtest, env_cases)),
                         case_name());

} // namespace
