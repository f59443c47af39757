// SPDX-License-Identifier: MIT
#include "harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <map>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "c_vector.h"
#include "seccomp_deny.h"

namespace {

[[noreturn]] void die(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Reads both pipes to their end without deadlocking on either; -1 stands for no pipe.
void pump(int out_fd, int err_fd, std::string& out, std::string& err)
{
    char buffer[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            die("poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                (i == 0 ? out_fd : err_fd) = -1;
            }
        }
    }
}

// A stream of the child: a pipe the parent reads, or (dead) one whose reader is gone already.
struct child_stream {
    int read_end = -1;
    int write_end = -1;

    explicit child_stream(bool dead)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            die("pipe2");
        }
        write_end = ends[1];
        if (dead) {
            close(ends[0]);
        } else {
            read_end = ends[0];
        }
    }
};

// A mount namespace of this process's own in which /proc is an empty file system: nothing of
// the kernel's process files can be read. System calls alone, so a forked child may call it.
bool mask_proc()
{
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k,mode=555") == 0;
}

// In the child, between fork and exec: only async-signal-safe calls.
void set_up_child(const run_options& options, const child_stream& out, const child_stream& err)
{
    sigset_t mask;
    sigemptyset(&mask);
    for (const int signal : options.blocked) {
        sigaddset(&mask, signal);
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    for (const int signal : options.ignored) {
        std::signal(signal, SIG_IGN);
    }
    for (const int signal : options.pending) {
        kill(getpid(), signal); // process-directed: pending in the shared set
    }
    for (const int signal : options.thread_pending) {
        raise(signal); // thread-directed: pending in the thread's own set
    }
    for (const int signal : options.thread_queued) {
        siginfo_t info{};
        info.si_signo = signal;
        info.si_code = SI_USER;
        info.si_pid = -1;
        info.si_uid = 0x56534b52;
        syscall(SYS_rt_tgsigqueueinfo, getpid(), getpid(), signal, &info);
    }
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    if (options.stdout_fd >= 0) {
        dup2(options.stdout_fd, STDOUT_FILENO);
    } else if (options.stdout_file.empty()) {
        dup2(out.write_end, STDOUT_FILENO);
    } else {
        const int file = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
    }
    if (options.stderr_fd >= 0) {
        dup2(options.stderr_fd, STDERR_FILENO);
    } else if (options.stderr_file.empty()) {
        dup2(err.write_end, STDERR_FILENO);
    } else {
        const int file = open(options.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDERR_FILENO);
    }
    if (options.file_size_limit >= 0) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.stack_limit > 0) {
        rlimit limit{};
        getrlimit(RLIMIT_STACK, &limit);
        limit.rlim_cur = static_cast<rlim_t>(options.stack_limit);
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
        }
        setrlimit(RLIMIT_STACK, &limit);
    }
    if (options.queued_signals_limit >= 0) {
        rlimit limit{};
        getrlimit(RLIMIT_SIGPENDING, &limit);
        limit.rlim_cur = static_cast<rlim_t>(options.queued_signals_limit);
        setrlimit(RLIMIT_SIGPENDING, &limit);
    }
    if (options.supplementary_groups > 0) {
        static gid_t groups[65536];
        const auto count = static_cast<std::size_t>(options.supplementary_groups);
        for (std::size_t i = 0; i < count && i < sizeof groups / sizeof groups[0]; ++i) {
            groups[i] = static_cast<gid_t>(10000 + i);
        }
        if (setgroups(count, groups) != 0) {
            _exit(126);
        }
    }
    // Last, as they take away what the calls above need: /proc, descriptors, system calls.
    if (options.proc_masked && !mask_proc()) {
        _exit(126);
    }
    if (options.open_files_limit >= 0) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(options.open_files_limit);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (!options.refused_calls.numbers.empty() &&
        !deny_system_calls(options.refused_calls, options.refused_error)) {
        _exit(126);
    }
}

} // namespace

run_result run_program(const std::string& path, const strings& argv, const strings& env,
                       const run_options& options)
{
    if (!options.report_path.empty()) {
        std::remove(options.report_path.c_str());
    }
    std::vector<char*> c_argv = c_vector(argv);
    std::vector<char*> c_env = c_vector(env);

    const child_stream out(options.dead_stdout);
    const child_stream err(options.dead_stderr);
    for (const int fd : {out.write_end, err.write_end}) {
        if (options.nonblocking && fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
            die("fcntl");
        }
    }
    for (const int fd : {out.write_end, err.write_end}) {
        if (!options.prefill.empty() && write(fd, options.prefill.data(), options.prefill.size()) !=
                                            static_cast<ssize_t>(options.prefill.size())) {
            die("prefill");
        }
    }
    int exec_pipe[2]; // carries errno when execve fails in the child
    if (pipe2(exec_pipe, O_CLOEXEC) != 0) {
        die("pipe2");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        die("fork");
    }
    if (pid == 0) {
        set_up_child(options, out, err);
        execve(path.c_str(), c_argv.data(), c_env.data());
        const int error = errno;
        const ssize_t ignored = write(exec_pipe[1], &error, sizeof error);
        static_cast<void>(ignored);
        _exit(127);
    }
    close(out.write_end);
    close(err.write_end);
    close(exec_pipe[1]);

    if (options.while_unread) {
        options.while_unread(pid);
    }
    run_result result;
    pump(out.read_end, err.read_end, result.out, result.err);
    int error = 0;
    if (read(exec_pipe[0], &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
        result.exec_errno = error;
    }
    close(exec_pipe[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            die("waitpid");
        }
    }
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (!options.report_path.empty()) {
        result.launched = read_report(options.report_path);
    }
    return result;
}

std::string proc_masking_unavailable()
{
    static const std::string reason = [] {
        if (geteuid() != 0) {
            return std::string(
                "needs root, to mount an empty file system over /proc in a namespace of its own");
        }
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(mask_proc() && access("/proc/self/status", F_OK) != 0 ? 0 : 1);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return std::string("no mount namespace with /proc masked can be had here");
        }
        return std::string();
    }();
    return reason;
}

// A bare program name looked up on this process's PATH, as the shell and CTest do.
std::string on_path(const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t at = 0, end; at <= dirs.size(); at = end + 1) {
        end = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return name;
}

run_result run_target(const std::string& path, const strings& argv, const strings& env,
                      const run_options& options)
{
    const strings& emulator = paths().emulator;
    if (emulator.empty()) {
        return run_program(path, argv, env, options);
    }
    // qemu-user: -0 sets the emulated program's argv[0].
    strings emulated = emulator;
    if (!argv.empty()) {
        emulated.insert(emulated.end(), {"-0", argv[0]});
    }
    emulated.push_back(path);
    if (!argv.empty()) {
        emulated.insert(emulated.end(), argv.begin() + 1, argv.end());
    }
    return run_program(on_path(emulator[0]), emulated, env, options);
}

std::string read_file(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        die("open " + path);
    }
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            close(fd);
            die("read " + path);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

void write_file(const std::string& path, const std::string& text, unsigned mode)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        die("create " + path);
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            close(fd);
            die("write " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    chmod(path.c_str(), mode);
}

std::string error_text(int error)
{
    static std::map<int, std::string> known;
    if (const auto it = known.find(error); it != known.end()) {
        return it->second;
    }
    // By name: the target's number for it may differ from this program's.
    const char* name = strerrorname_np(error);
    const run_result r =
        run_target(paths().error_text, {"error-text", name != nullptr ? name : std::to_string(error)}, {});
    if (!r.exited || r.status != 0 || r.out.empty() || r.out.back() != '\n') {
        throw std::runtime_error(paths().error_text + " gave no text for error " + std::to_string(error) +
                                 ": " + r.err);
    }
    return known[error] = r.out.substr(0, r.out.size() - 1);
}

std::optional<launch_report> read_report(const std::string& path)
{
    if (access(path.c_str(), F_OK) != 0) {
        return std::nullopt;
    }
    const std::string text = read_file(path);
    std::size_t at = 0;
    auto take_vector = [&](strings& into) {
        const std::size_t newline = text.find('\n', at);
        if (newline == std::string::npos) {
            throw std::runtime_error("malformed report: no count");
        }
        const unsigned long count = std::stoul(text.substr(at, newline - at));
        at = newline + 1;
        into.reserve(count);
        for (unsigned long i = 0; i < count; ++i) {
            const std::size_t nul = text.find('\0', at);
            if (nul == std::string::npos) {
                throw std::runtime_error("malformed report: entry not terminated");
            }
            into.push_back(text.substr(at, nul - at));
            at = nul + 1;
        }
    };
    launch_report report;
    take_vector(report.argv);
    take_vector(report.env);
    if (at != text.size()) {
        throw std::runtime_error("malformed report: trailing bytes");
    }
    return report;
}

scratch_dir::scratch_dir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/veskrun-test.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        die("mkdtemp");
    }
    path_ = pattern;
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

runtime_home::runtime_home() : runtime_home(paths().standin) {}

runtime_home::runtime_home(const std::string& launcher_program)
{
    const std::string bin = dir_.path() + "/bin";
    if (mkdir(bin.c_str(), 0755) != 0 || symlink(launcher_program.c_str(), launcher().c_str()) != 0) {
        die("runtime home " + dir_.path());
    }
}

strings launcher_vector(const std::string& launcher, const strings& rest)
{
    strings vector = {launcher, "--no-echo", "--no-restore"};
    vector.insert(vector.end(), rest.begin(), rest.end());
    return vector;
}
