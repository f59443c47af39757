// SPDX-License-Identifier: MIT
// Start cost: what a front-end adds to the start of the runtime's launcher, measured side by
// side in one run. Every subject execs the stand-in launcher with the same final vector:
//
//   direct     the stand-in started by this tool itself
//   yardstick  a minimal C program that only calls execv (same compiler and linker flags as
//              Veskrun), linked dynamically and statically
//   env        /usr/bin/env
//   Veskrun    each processor level and linkage, from its own command line
//
// Times are interleaved: each sample runs every subject for a batch of starts, in rotating
// order; a subject's added cost is its time minus the direct start's in the same sample, and
// the table shows medians over the samples. Instruction counts come from callgrind on the path
// where the launcher is missing, which runs everything up to and including the exec; the cost
// of reporting that failure is counted separately and left out.
//
// Usage: startcost [--samples N] [--starts N] [--growth-samples N] [--no-growth] [--no-instructions]

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "c_vector.h"

namespace {

using strings = std::vector<std::string>;

struct subject {
    std::string name;
    std::string path;
    strings argv;
    std::string yardstick; // name of the subject this one is compared with, if any
};

struct options {
    int samples = 31;
    int starts = 200;
    int growth_samples = 11;
    bool growth = true;
    bool instructions = true;
};

// Output of every start goes to /dev/null; one set of actions serves them all.
class quiet_spawner {
  public:
    quiet_spawner()
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    quiet_spawner(const quiet_spawner&) = delete;
    quiet_spawner& operator=(const quiet_spawner&) = delete;
    ~quiet_spawner() { posix_spawn_file_actions_destroy(&actions_); }

    // Runs path to its end; returns its wait status, or -1 when it could not be started.
    int run(const std::string& path, std::vector<char*>& argv, std::vector<char*>& envp)
    {
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), &actions_, nullptr, argv.data(), envp.data()) != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

  private:
    posix_spawn_file_actions_t actions_;
};

// Starts the subject `count` times, one after another; returns seconds per start.
double time_starts(const subject& s, const strings& env, int count)
{
    std::vector<char*> argv = c_vector(s.argv);
    std::vector<char*> envp = c_vector(env);
    quiet_spawner spawner;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const int status = spawner.run(s.path, argv, envp);
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "startcost: %s failed (status %d)\n", s.name.c_str(), status);
            std::exit(1);
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    return elapsed.count() / count;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct timing {
    double start; // median seconds per start
    double added; // median of (this - direct) per sample
};

// Interleaved samples over all subjects; subjects[0] must be the direct start.
std::vector<timing> measure(const std::vector<subject>& subjects, const strings& env, int samples, int starts)
{
    const std::size_t n = subjects.size();
    std::vector<std::vector<double>> per_start(n), added(n);
    for (const subject& s : subjects) {
        time_starts(s, env, std::max(1, starts / 10)); // warm the page cache
    }
    for (int sample = 0; sample < samples; ++sample) {
        std::vector<double> this_sample(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(sample)) % n;
            this_sample[i] = time_starts(subjects[i], env, starts);
        }
        for (std::size_t i = 0; i < n; ++i) {
            per_start[i].push_back(this_sample[i]);
            added[i].push_back(this_sample[i] - this_sample[0]);
        }
    }
    std::vector<timing> result;
    for (std::size_t i = 0; i < n; ++i) {
        result.push_back({median(per_start[i]), median(added[i])});
    }
    return result;
}

std::optional<std::size_t> index_of(const std::vector<subject>& subjects, const std::string& name)
{
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        if (subjects[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// The instruction total of one callgrind run, or -1.
long callgrind_total(const subject& s, const strings& env, bool failure_report_only)
{
    char out[] = "/tmp/startcost-callgrind.XXXXXX";
    const int fd = mkstemp(out);
    close(fd);
    strings argv = {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + std::string(out)};
    if (failure_report_only) {
        // Only what the failure report costs: perror (the yardstick), error (env),
        // report_exec_failure (Veskrun).
        argv.insert(argv.end(), {"--collect-atstart=yes", "--toggle-collect=perror", "--toggle-collect=error",
                                 "--toggle-collect=report_exec_failure*"});
    }
    argv.push_back(s.path);
    argv.insert(argv.end(), s.argv.begin() + 1, s.argv.end());
    std::vector<char*> c_argv = c_vector(argv);
    std::vector<char*> envp = c_vector(env);
    long total = -1;
    if (quiet_spawner().run(argv[0], c_argv, envp) != -1) {
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("totals:", 0) == 0) {
                total = std::stol(line.substr(7));
            }
        }
    }
    std::remove(out);
    return total;
}

double us(double seconds)
{
    return seconds * 1e6;
}

void print_start_table(const std::vector<subject>& subjects, const std::vector<timing>& t)
{
    const std::size_t env = *index_of(subjects, "env");
    std::printf("| subject | median start (µs) | added (µs) | ÷ yardstick of its linkage | ÷ env |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        std::printf("| %s | %.1f | %.1f |", subjects[i].name.c_str(), us(t[i].start), us(t[i].added));
        const auto yard = index_of(subjects, subjects[i].yardstick);
        if (yard && i != 0) {
            std::printf(" %.3f |", t[i].added / t[*yard].added);
        } else {
            std::printf(" |");
        }
        std::printf(i == 0 ? " |\n" : " %.3f |\n", t[i].added / t[env].added);
    }
}

// One Veskrun under test: a level in one linkage.
struct build {
    std::string level;
    std::string linkage; // "dynamic" or "static"
    std::string path;
};

struct paths {
    std::string home = VESKRUN_BENCH_BUILD_DIR "/standin-home";
    std::string yardstick = VESKRUN_BENCH_YARDSTICK;
    std::string yardstick_static = VESKRUN_BENCH_YARDSTICK_STATIC;
    std::vector<build> builds; // every level, dynamic first, then static

    paths()
    {
        std::vector<std::string> levels;
        std::string list = VESKRUN_BENCH_LEVELS;
        for (std::size_t at = 0, end; at <= list.size(); at = end + 1) {
            end = std::min(list.find(',', at), list.size());
            levels.push_back(list.substr(at, end - at));
        }
        for (const std::string linkage : {"dynamic", "static"}) {
            for (const std::string& level : levels) {
                const std::string dir = std::string(VESKRUN_BENCH_BUILD_DIR) + "/" + level + "/";
                builds.push_back({level, linkage,
                                  linkage == VESKRUN_BENCH_SHIPPED_LINKAGE ? dir + "Veskrun"
                                                                           : dir + "Veskrun-" + linkage});
            }
        }
    }
};

// The launcher's vector for a Veskrun command line, as Veskrun builds it.
strings final_vector(const std::string& launcher, const strings& options_before, const strings& rest)
{
    strings v = {launcher, "--no-echo", "--no-restore"};
    v.insert(v.end(), options_before.begin(), options_before.end());
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

std::vector<subject> subjects_for(const paths& p, const std::string& home, const strings& veskrun_args,
                                  const strings& launched, bool all_builds)
{
    const std::string launcher = home + "/bin/VESK";
    std::vector<subject> s;
    s.push_back({"direct", launcher, launched, ""});
    strings yard = {p.yardstick, launcher};
    yard.insert(yard.end(), launched.begin(), launched.end());
    s.push_back({"yardstick, dynamic", p.yardstick, yard, "yardstick, dynamic"});
    if (all_builds) {
        yard[0] = p.yardstick_static;
        s.push_back({"yardstick, static", p.yardstick_static, yard, "yardstick, static"});
    }
    strings env = {"/usr/bin/env"};
    env.insert(env.end(), launched.begin(), launched.end());
    s.push_back({"env", "/usr/bin/env", env, "yardstick, dynamic"});
    strings veskrun = {"Veskrun"};
    veskrun.insert(veskrun.end(), veskrun_args.begin(), veskrun_args.end());
    // The first level's dynamic build alone, or every build.
    for (const build& b : p.builds) {
        s.push_back({"Veskrun " + b.level + ", " + b.linkage, b.path, veskrun, "yardstick, " + b.linkage});
        if (!all_builds) {
            break;
        }
    }
    return s;
}

void instruction_table(const paths& p, const char* title, const strings& args, const strings& rest)
{
    // A home with no launcher: every subject runs up to its exec, which fails.
    const std::string home = "/nonexistent-vesk-home";
    const std::vector<subject> s =
        subjects_for(p, home, args, final_vector(home + "/bin/VESK", {}, rest), true);
    const strings env = {"VESKHOME=" + home};
    std::printf(
        "\nInstructions up to and including the exec, %s (callgrind; the failure report left out):\n\n",
        title);
    std::printf("| subject | instructions | ÷ yardstick of its linkage | ÷ env |\n|---|---:|---:|---:|\n");
    std::vector<long> counts(s.size(), -1);
    for (std::size_t i = 1; i < s.size(); ++i) {
        counts[i] = callgrind_total(s[i], env, false) - callgrind_total(s[i], env, true);
    }
    const std::size_t env_index = *index_of(s, "env");
    for (std::size_t i = 1; i < s.size(); ++i) {
        const std::size_t yard = *index_of(s, s[i].yardstick);
        std::printf("| %s | %ld | %.3f | %.3f |\n", s[i].name.c_str(), counts[i],
                    static_cast<double>(counts[i]) / static_cast<double>(counts[yard]),
                    static_cast<double>(counts[i]) / static_cast<double>(counts[env_index]));
    }
}

} // namespace

int main(int argc, char** argv)
{
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--samples" && i + 1 < argc) {
            o.samples = std::atoi(argv[++i]);
        } else if (a == "--starts" && i + 1 < argc) {
            o.starts = std::atoi(argv[++i]);
        } else if (a == "--growth-samples" && i + 1 < argc) {
            o.growth_samples = std::atoi(argv[++i]);
        } else if (a == "--no-growth") {
            o.growth = false;
        } else if (a == "--no-instructions") {
            o.instructions = false;
        } else {
            std::fprintf(stderr, "usage: startcost [--samples N] [--starts N] [--growth-samples N] "
                                 "[--no-growth] [--no-instructions]\n");
            return 2;
        }
    }
    // Room for 100,000 arguments in every child: the kernel allows a quarter of the stack limit.
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, 64UL * 1024 * 1024);
    setrlimit(RLIMIT_STACK, &stack);

    const paths p;
    const strings env = {"VESKHOME=" + p.home};
    const std::string launcher = p.home + "/bin/VESK";

    const struct {
        const char* title;
        strings args;
        strings rest;
    } workloads[] = {
        {"a script file with two arguments",
         {"task.vesk", "10", "x"},
         {"--file=task.vesk", "--args", "10", "x"}},
        {"two -e expressions", {"-e", "x <- 1", "-e", "print(x)"}, {"-e", "x <- 1", "-e", "print(x)"}},
    };
    std::printf("Start cost, median of %d samples of %d starts each, interleaved.\n", o.samples, o.starts);
    for (const auto& w : workloads) {
        const std::vector<subject> s =
            subjects_for(p, p.home, w.args, final_vector(launcher, {}, w.rest), true);
        std::printf("\n%s:\n\n", w.title);
        print_start_table(s, measure(s, env, o.samples, o.starts));
    }

    if (o.instructions) {
        for (const auto& w : workloads) {
            instruction_table(p, w.title, w.args, w.rest);
        }
    }

    if (o.growth) {
        std::printf("\nGrowth, median of %d samples (dynamic build, %s):\n\n", o.growth_samples,
                    p.builds.front().level.c_str());
        std::printf(
            "| command line | direct (µs) | added: yardstick (µs) | added: env (µs) | added: Veskrun (µs) "
            "| Veskrun ÷ yardstick | Veskrun ÷ env |\n|---|---:|---:|---:|---:|---:|---:|\n");
        for (const int count : {10, 1000, 100000}) {
            strings args = {"task.vesk"};
            strings rest = {"--file=task.vesk", "--args"};
            for (int i = 0; i < count; ++i) {
                args.push_back(std::string("a").append(std::to_string(i)));
                rest.push_back(args.back());
            }
            const std::vector<subject> s =
                subjects_for(p, p.home, args, final_vector(launcher, {}, rest), false);
            const std::vector<timing> t = measure(s, env, o.growth_samples,
                                                  count >= 100000 ? 5
                                                  : count >= 1000 ? 40
                                                                  : 150);
            std::printf("| %d script arguments | %.1f | %.1f | %.1f | %.1f | %.3f | %.3f |\n", count,
                        us(t[0].start), us(t[1].added), us(t[2].added), us(t[3].added),
                        t[3].added / t[1].added, t[3].added / t[2].added);
        }
        // One first argument of 128 KiB (the kernel's per-string limit) that splits into words.
        std::string first;
        strings words;
        for (int i = 0; first.size() + 8 < 131071; ++i) {
            words.push_back(std::string("--o").append(std::to_string(i)));
            first.append(i == 0 ? "" : " ").append(words.back());
        }
        strings rest = words;
        rest.push_back("--file=task.vesk");
        const std::vector<subject> s =
            subjects_for(p, p.home, {first, "task.vesk"}, final_vector(launcher, {}, rest), false);
        const std::vector<timing> t = measure(s, env, o.growth_samples, 20);
        std::printf("| first argument of 128 KiB, %zu words | %.1f | %.1f | %.1f | %.1f | %.3f | %.3f |\n",
                    words.size(), us(t[0].start), us(t[1].added), us(t[2].added), us(t[3].added),
                    t[3].added / t[1].added, t[3].added / t[2].added);
    }
    return 0;
}
