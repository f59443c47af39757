// SPDX-License-Identifier: MIT
// The scan of the caller's arguments: Veskrun's own options, the script or the expressions, and
// the script's arguments, each put into the launcher's vector or the environment as it is met.
#include "translate.h"

#include <cstdlib>

#include "config.h"
#include "launcher_contract.h"
#include "messages.h"
#include "only_entry.h"
#include "report.h"
#include "text.h"

namespace {

constexpr char verbose_option[] = "--verbose";
constexpr char packages_option[] = "--default-packages=";
constexpr char expression_option[] = "-e";

constexpr std::size_t max_packages_option = VESKRUN_PACKAGE_OPTION_MAX; // the whole argument, prefix included

static_assert(sizeof packages_assignment + max_packages_option - (sizeof packages_option - 1) <=
                  package_setting_size,
              "the longest package option must fit package_setting");

// --default-packages=LIST: VESK_DEFAULT_PACKAGES=LIST, into the environment now as its only
// entry of the name, so a later option of the same kind replaces it in place.
const char* set_package_list(launch_state& state, const char* argument)
{
    const std::size_t length = bounded_length(argument, max_packages_option + 1);
    if (length > max_packages_option) {
        return package_setting_message;
    }
    // "VESK_DEFAULT_PACKAGES=" and the list after the option's own "=".
    const std::size_t prefix_length = sizeof packages_option - 1;
    join(state.package_setting, packages_assignment, sizeof packages_assignment - 1, argument + prefix_length,
         length - prefix_length);
    if (state.verbose) {
        print_setting(state.package_setting);
    }
    if (!put_only_entry(state.package_setting, sizeof packages_variable - 1)) {
        return package_setting_message;
    }
    state.packages_set = true;
    return nullptr;
}

// "--args" and every argument from `first` on, unchanged.
void append_script_arguments(launch_state& state, int first)
{
    if (first >= state.argc) {
        return;
    }
    state.launch_vector[state.launch_count++] = script_args_marker;
    for (int i = first; i < state.argc; ++i) {
        state.launch_vector[state.launch_count++] = state.argv[i];
    }
}

const char* set_script_file(launch_state& state, const char* name)
{
    const std::size_t length = bounded_length(name, max_file_name + 1);
    if (length > max_file_name) {
        return long_file_message;
    }
    join(state.file_option, file_option_prefix, sizeof file_option_prefix - 1, name, length);
    state.launch_vector[state.launch_count++] = state.file_option;
    return nullptr;
}

// Scans from the first argument; returns once the vector is complete but for its null entry.
const char* scan_arguments(launch_state& state)
{
    bool expression_taken = false;
    for (int i = 1; i < state.argc;) {
        const char* const argument = state.argv[i];

        // -e EXPR comes first for every argument, so pairs follow options and each other.
        if (equals(argument, expression_option)) {
            if (i + 1 == state.argc) {
                return missing_expression_message;
            }
            state.launch_vector[state.launch_count++] = argument;
            state.launch_vector[state.launch_count++] = state.argv[i + 1];
            expression_taken = true;
            i += 2;
            continue;
        }

        // After the expressions, everything belongs to the script.
        if (expression_taken) {
            append_script_arguments(state, i);
            return nullptr;
        }

        if (begins_with(argument, "--")) {
            if (equals(argument, verbose_option)) {
                state.verbose = true;
            } else if (begins_with(argument, packages_option)) {
                if (const char* error = set_package_list(state, argument)) {
                    return error;
                }
            } else {
                state.launch_vector[state.launch_count++] = argument;
            }
            if (i + 1 == state.argc) {
                return missing_file_message;
            }
            ++i;
            continue;
        }

        // Anything else, a lone dash or an empty argument included, names the script.
        if (const char* error = set_script_file(state, argument)) {
            return error;
        }
        append_script_arguments(state, i + 1);
        return nullptr;
    }
    return nullptr; // the arguments ended with an expression
}

} // namespace

const char* translate_arguments(launch_state& state)
{
    if (const char* error = scan_arguments(state)) {
        return error;
    }
    state.launch_vector[state.launch_count] = nullptr;
    return nullptr;
}
