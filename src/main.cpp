// SPDX-License-Identifier: MIT
// Veskrun: runs a VESK script or expressions by turning this command line into the command
// line of the runtime's launcher, <home>/bin/VESK, and exec'ing it. One straight pass; every
// error ends the process where it is found.

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "config.h"
#include "launch_state.h"
#include "launcher_contract.h"
#include "messages.h"
#include "processor_level.h"
#include "report.h"
#include "runtime_variables.h"
#include "split.h"
#include "text.h"
#include "translate.h"

namespace {

static_assert(sizeof DEFAULT_HOME - 1 + sizeof launcher_suffix - 1 < launcher_path_size,
              "DEFAULT_HOME is too long for the launcher path");

// Static rather than on the stack: it lives until the exec or the exit, and whatever it points
// to stays reachable to the very end. Trivial, so it needs no constructor.
launch_state state;

// <home>/bin/VESK, the home taken as it is: neither made absolute nor normalised. A setuid,
// setgid or file-capability Veskrun runs in secure-execution mode, where the caller must not
// choose the program that gets those privileges: VESKHOME is then taken as unset.
const char* settle_launcher_path()
{
    const char* home = privileged_run() ? nullptr : std::getenv(home_variable);
    if (home == nullptr || home[0] == '\0') {
        home = DEFAULT_HOME;
    }
    const std::size_t room = launcher_path_size - sizeof launcher_suffix; // the longest home
    const std::size_t length = bounded_length(home, room + 1);
    if (length > room) {
        return long_home_message;
    }
    join(state.launcher_path, home, length, launcher_suffix, sizeof launcher_suffix - 1);
    return nullptr;
}

void fail_on(const char* error)
{
    if (error != nullptr) {
        fail(error);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A static build on a processor below its level stops here, before code of that level runs.
    refuse_a_processor_below_the_level();

    // Nothing to run: say how to call us. Nothing has been read or allocated yet.
    if (argc <= 1) {
        print_usage();
        return status_failure;
    }
    state.argc = argc;
    state.argv = argv;

    // "--opt1 --opt2" from a #! line becomes two arguments.
    fail_on(split_first_argument(state));

    state.launch_vector =
        static_cast<const char**>(std::malloc(launch_vector_room(state.argc) * sizeof(char*)));
    if (state.launch_vector == nullptr) {
        fail(malloc_failure_message);
    }
    fail_on(settle_launcher_path());
    state.launch_vector[0] = state.launcher_path;
    state.launch_vector[1] = no_echo_option;
    state.launch_vector[2] = no_restore_option;
    state.launch_count = 3;

    // The options Veskrun answers itself count only alone; among other arguments they go to VESK.
    if (state.argc == 2) {
        if (equals(state.argv[1], "--help")) {
            print_usage();
            return status_answered;
        }
        if (equals(state.argv[1], "--version")) {
            print_version();
            return status_answered;
        }
    }

    fail_on(translate_arguments(state));
    apply_environment_defaults(state);
    if (state.verbose) {
        trace_launch(state);
    }

    execv(state.launcher_path, const_cast<char* const*>(state.launch_vector));
    report_exec_failure(errno); // the exec's own error, before any other call can change errno
    return status_exec_failed;
}
