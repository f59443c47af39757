// SPDX-License-Identifier: MIT
#include "callers.h"

#include <algorithm>
#include <unistd.h>

#include "e2e.h"

run_options with_caller(const caller_state& caller)
{
    run_options options;
    options.blocked = caller.blocked;
    options.ignored = caller.ignored;
    options.pending = caller.pending;
    options.thread_pending = caller.thread_pending;
    options.thread_queued = caller.thread_queued;
    options.proc_masked = caller.proc_masked;
    options.open_files_limit = caller.open_files_limit;
    options.refused_calls = target_calls(caller.refused_calls);
    options.refused_error = caller.refused_error;
    options.queued_signals_limit = caller.queued_signals_limit;
    options.supplementary_groups = caller.supplementary_groups;
    return options;
}

std::string caller_state_unavailable(const caller_state& caller)
{
    const bool takes_away =
        caller.proc_masked || caller.open_files_limit >= 0 || !caller.refused_calls.empty();
    // The emulator makes the target's calls that take, queue or tell pending signals with the
    // host's own, which the filter, in the host's numbers, then refuses; the mask and the
    // dispositions it keeps itself, and its own start needs /proc and descriptors.
    const bool emulator_meets_it =
        !caller.proc_masked && caller.open_files_limit < 0 &&
        std::all_of(caller.refused_calls.begin(), caller.refused_calls.end(), [](kernel_call call) {
            return call == kernel_call::rt_sigpending || call == kernel_call::rt_sigtimedwait ||
                   call == kernel_call::rt_sigtimedwait_time64 || call == kernel_call::rt_tgsigqueueinfo;
        });
    if (takes_away && !paths().emulator.empty() && !emulator_meets_it) {
        return "the emulator's own start would be what the state takes away from";
    }
    if (!caller.refused_calls.empty() && !call_filter_unavailable().empty()) {
        return call_filter_unavailable();
    }
    if (caller.needs_time64_calls && !target_has_time64_calls()) {
        return "the target has no 64-bit time calls beside the old ones: a 32-bit architecture's state";
    }
    if (takes_away && sanitized()) {
        return "the sanitizers' run-time needs /proc, descriptors and signal calls of its own";
    }
    if (caller.other_pid_namespace &&
        (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0 ||
         run_program("/usr/bin/unshare", {"unshare", "--pid", "--fork", "/bin/true"}, {}).status != 0)) {
        return "needs root and unshare (Debian util-linux), for a pid namespace of its own";
    }
    if (caller.supplementary_groups > 0 && geteuid() != 0) {
        return "needs root, to give the caller supplementary groups";
    }
    if (caller.proc_masked) {
        return proc_masking_unavailable();
    }
    return "";
}
