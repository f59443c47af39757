// SPDX-License-Identifier: MIT
// Settling the variables the launcher starts with: the package list and the architecture where
// the command line leaves them open, and in a privileged run the home (runtime_variables.h).
#include "runtime_variables.h"

#include <cstdlib>

#include "config.h"
#include "launcher_contract.h"
#include "only_entry.h"
#include "text.h"

namespace {

constexpr char script_packages_variable[] = "VESK_SCRIPT_DEFAULT_PACKAGES";
constexpr char legacy_variable[] = "VESK_SCRIPT_LEGACY";

// The longest package assignment taken from VESK_SCRIPT_DEFAULT_PACKAGES.
constexpr std::size_t max_package_assignment = package_setting_size - 1;

// putenv keeps these pointers, so they are writable arrays with static storage rather than
// literals. All three are fixed when building, where the configuration also refuses a BUILD_ARCH
// too long for one assignment.
char legacy_setting[] = "VESK_DEFAULT_PACKAGES=" LEGACY_DEFAULT_PACKAGES;
char arch_setting[] = "VESK_ARCH=/" BUILD_ARCH;
char home_setting[] = "VESKHOME=" DEFAULT_HOME;
static_assert(sizeof arch_setting - 1 <= VESKRUN_ASSIGNMENT_MAX, "BUILD_ARCH is too long for VESK_ARCH");
constexpr bool build_names_arch = sizeof BUILD_ARCH > 1;

void take_script_packages(launch_state& state)
{
    const char* const value = std::getenv(script_packages_variable);
    if (value == nullptr) {
        return;
    }
    const std::size_t prefix_length = sizeof packages_assignment - 1;
    const std::size_t value_length = bounded_length(value, max_package_assignment);
    if (prefix_length + value_length > max_package_assignment) {
        return; // too long: skipped without a word
    }
    join(state.package_setting, packages_assignment, prefix_length, value, value_length);
    put_only_entry(state.package_setting, sizeof packages_variable - 1); // a refusal is ignored
}

// In secure-execution mode the launcher runs with Veskrun's privileges, and the caller must not
// steer it: it gets the home Veskrun used (the built-in one) as VESKHOME, and the build's own
// architecture or none as VESK_ARCH, never the caller's values, nor an entry of either name
// without a value. Neither change allocates: the name is already in the environment, so putenv
// replaces it in place. An ordinary run changes nothing here.
void settle_privileged_environment()
{
    if (!privileged_run()) {
        return;
    }
    // No getenv finds an entry without '=', so the caller's would pass on unseen.
    drop_bare_entries(home_variable);
    drop_bare_entries(arch_variable);
    if (std::getenv(home_variable) != nullptr && !put_only_entry(home_setting, sizeof home_variable - 1)) {
        drop_entries(home_setting, sizeof home_variable - 1);
    }
    if (std::getenv(arch_variable) != nullptr &&
        !(build_names_arch && put_only_entry(arch_setting, sizeof arch_variable - 1))) {
        drop_entries(arch_setting, sizeof arch_variable - 1);
    }
}

bool legacy_mode()
{
    const char* const value = std::getenv(legacy_variable);
    return value != nullptr && equals(value, "yes");
}

} // namespace

void apply_environment_defaults(launch_state& state)
{
    settle_privileged_environment();
    if (!state.packages_set) {
        take_script_packages(state);
        if (legacy_mode() && std::getenv(packages_variable) == nullptr) {
            putenv(legacy_setting);
        }
    }
    if (build_names_arch && std::getenv(arch_variable) == nullptr) {
        putenv(arch_setting);
    }
}
