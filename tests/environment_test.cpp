// The package list and architecture the runtime starts with, in their order of precedence.
// Every case runs against the shipped build (no BUILD_ARCH) and against a build configured
// with one, so both architecture rules are seen on every run.
#include "e2e.h"

namespace {

constexpr char legacy_packages[] = VESKRUN_TEST_LEGACY_PACKAGES;
constexpr char test_arch[] = VESKRUN_TEST_BUILD_ARCH;

// The longest VESK_SCRIPT_DEFAULT_PACKAGES value taken: "VESK_DEFAULT_PACKAGES=" + it is 1099.
const std::string script_list_at_limit(1099 - 22, 's');
const std::string script_list_past_limit(1099 - 22 + 1, 's');

struct env_case {
    const char* name;
    strings env;                         // besides the home and the report path
    std::optional<std::string> packages; // what VESK_DEFAULT_PACKAGES should be
    strings args = {"s"};
    std::optional<std::string> caller_arch = std::nullopt; // VESK_ARCH in the caller's environment
};

std::ostream& operator<<(std::ostream& os, const env_case& c)
{
    return os << c.name;
}

// Unrelated variables that must pass through untouched, around the case's own.
const strings bystanders = {"PATH=/usr/bin:/bin", "EMPTY=", "EQUALS=a=b=c", "VESKX=not ours"};

e2e_case launch_of(const env_case& c)
{
    strings env = bystanders;
    env.insert(env.begin() + 2, c.env.begin(), c.env.end());
    if (c.caller_arch) {
        env.push_back("VESK_ARCH=" + *c.caller_arch);
    }
    strings launched;
    for (const std::string& arg : c.args) {
        if (arg.rfind("--default-packages=", 0) != 0) {
            launched.push_back(arg == "s" ? "--file=s" : arg);
        }
    }
    return {c.name, c.args, env, 0, "", launched, c.packages};
}

class environment_defaults : public ::testing::TestWithParam<env_case> {};

TEST_P(environment_defaults, shipped_build_adds_no_architecture)
{
    check_case(launch_of(GetParam()), paths().veskrun, GetParam().caller_arch);
}

TEST_P(environment_defaults, build_with_an_architecture_adds_it_when_the_caller_has_none)
{
    const env_case& c = GetParam();
    check_case(launch_of(c), paths().archtest_veskrun,
               c.caller_arch ? *c.caller_arch : std::string("/") + test_arch);
}

// clang-format off
const env_case env_cases[] = {
    {"nothing_set", {}, std::nullopt},
    {"option", {}, "opt", {"--default-packages=opt", "s"}},
    {"script_packages", {"VESK_SCRIPT_DEFAULT_PACKAGES=abc"}, "abc"},
    {"script_packages_empty", {"VESK_SCRIPT_DEFAULT_PACKAGES="}, ""},
    {"option_wins_over_script_packages", {"VESK_SCRIPT_DEFAULT_PACKAGES=abc"}, "opt", {"--default-packages=opt", "s"}},
    {"script_packages_replace_callers", {"VESK_DEFAULT_PACKAGES=old", "VESK_SCRIPT_DEFAULT_PACKAGES=abc"}, "abc"},
    {"script_packages_at_the_limit", {"VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_at_limit}, script_list_at_limit},
    {"script_packages_past_the_limit_keep_callers",
     {"VESK_DEFAULT_PACKAGES=old", "VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_past_limit}, "old"},
    {"script_packages_past_the_limit_alone", {"VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_past_limit}, std::nullopt},
    {"callers_packages", {"VESK_DEFAULT_PACKAGES=old"}, "old"},
    {"legacy", {"VESK_SCRIPT_LEGACY=yes"}, legacy_packages},
    {"legacy_loses_to_callers", {"VESK_SCRIPT_LEGACY=yes", "VESK_DEFAULT_PACKAGES=old"}, "old"},
    {"legacy_loses_to_callers_empty_list", {"VESK_DEFAULT_PACKAGES=", "VESK_SCRIPT_LEGACY=yes"}, ""},
    {"legacy_loses_to_option", {"VESK_SCRIPT_LEGACY=yes"}, "opt", {"--default-packages=opt", "s"}},
    {"legacy_loses_to_script_packages", {"VESK_SCRIPT_LEGACY=yes", "VESK_SCRIPT_DEFAULT_PACKAGES=abc"}, "abc"},
    {"legacy_after_overlong_script_packages",
     {"VESK_SCRIPT_DEFAULT_PACKAGES=" + script_list_past_limit, "VESK_SCRIPT_LEGACY=yes"}, legacy_packages},
    {"legacy_upper_case_is_not_legacy", {"VESK_SCRIPT_LEGACY=YES"}, std::nullopt},
    {"legacy_no", {"VESK_SCRIPT_LEGACY=no"}, std::nullopt},
    {"legacy_with_blank_is_not_legacy", {"VESK_SCRIPT_LEGACY=yes "}, std::nullopt},
    {"callers_arch_passes_unchanged", {}, std::nullopt, {"s"}, "/other"},
    {"callers_empty_arch_passes_unchanged", {}, std::nullopt, {"s"}, ""},
    {"option_and_arch_both_arrive", {}, "a,b", {"--default-packages=a,b", "-e", "x"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, environment_defaults, ::testing::ValuesIn(env_cases), case_name());

// The defaults write nothing, even under --verbose: the trace is all there is.
TEST(environment_defaults, write_nothing_under_verbose)
{
    for (const std::string& binary : {paths().veskrun, paths().archtest_veskrun}) {
        const e2e_case c = {"verbose",
                            {"--verbose", "s"},
                            {"VESK_SCRIPT_DEFAULT_PACKAGES=abc"},
                            0,
                            "running\n  '@L --no-echo --no-restore --file=s'\n\n",
                            strings{"--file=s"},
                            "abc"};
        const bool with_arch = binary == paths().archtest_veskrun;
        check_case(c, binary,
                   with_arch ? std::optional<std::string>(std::string("/") + test_arch) : std::nullopt);
    }
}

} // namespace
