// SPDX-License-Identifier: MIT
// A stand-in for the VESK runtime's launcher, bin/VESK under a runtime home. It runs nothing:
// it reports the argument vector and environment it was started with, then exits.
//
//   STANDIN_REPORT=FILE  write the whole argument vector and environment to FILE, byte for byte:
//                          "<argc>\n" then each argument followed by a NUL byte,
//                          "<envc>\n" then each environment entry followed by a NUL byte.
//                        Unset or empty: print them readably on standard output instead, the
//                        arguments and the VESK variables, with unprintable bytes escaped.
//   STANDIN_STATUS=N     exit with status N, decimal digits alone, 0 to 255; unset or empty: 0.
//
// Neither variable is removed from what is reported. A report that cannot be written whole (a
// full disk, a reader that has gone, a file-size limit) is said on standard error, with
// status 99, whatever STANDIN_STATUS asks for; so is a STANDIN_STATUS that is no such number.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "buffered_output.h"

namespace {

constexpr int status_report_failed = 99;

// Static, not on the stack: the tests start the stand-in with tiny stack limits.
char out_buffer[65536];

unsigned long count(char** vector)
{
    unsigned long n = 0;
    while (vector[n] != nullptr) {
        ++n;
    }
    return n;
}

void put_raw_vector(buffered_output& out, char** vector)
{
    out.put_number(count(vector));
    out.put_char('\n');
    for (char** p = vector; *p != nullptr; ++p) {
        out.put(*p, std::strlen(*p) + 1);
    }
}

// [text, text + length) with backslash escapes for the quote, the backslash and every byte that
// is not printable ASCII, so blanks, tabs, newlines and other bytes can all be told apart.
void put_escaped(buffered_output& out, const char* text, std::size_t length)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); length > 0; ++p, --length) {
        const unsigned char c = *p;
        if (c == '\'' || c == '\\') {
            out.put_char('\\');
            out.put_char(static_cast<char>(c));
        } else if (c == '\t') {
            out.put("\\t");
        } else if (c == '\n') {
            out.put("\\n");
        } else if (c == '\r') {
            out.put("\\r");
        } else if (c < 0x20 || c >= 0x7f) {
            const char escaped[] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
            out.put(escaped, sizeof escaped);
        } else {
            out.put_char(static_cast<char>(c));
        }
    }
}

void put_quoted(buffered_output& out, const char* text)
{
    out.put_char('\'');
    put_escaped(out, text, std::strlen(text));
    out.put_char('\'');
}

// NAME='value', the name escaped as values are, so that no name can forge a line; an entry
// without '=' has a name and no value, and says so.
void put_variable(buffered_output& out, const char* entry)
{
    const char* const equals = std::strchr(entry, '=');
    out.put("  ");
    if (equals == nullptr) {
        put_escaped(out, entry, std::strlen(entry));
        out.put(" (no '=', so no value)\n");
        return;
    }
    put_escaped(out, entry, static_cast<std::size_t>(equals - entry));
    out.put_char('=');
    put_quoted(out, equals + 1);
    out.put_char('\n');
}

void put_readable(buffered_output& out, char** argv, char** envp)
{
    out.put("The VESK launcher stand-in was started with ");
    out.put_number(count(argv));
    out.put(" arguments:\n");
    for (unsigned long i = 0; argv[i] != nullptr; ++i) {
        out.put("  argv[");
        out.put_number(i);
        out.put("] = ");
        put_quoted(out, argv[i]);
        out.put_char('\n');
    }
    out.put("and these VESK variables in its environment:\n");
    bool any = false;
    for (char** p = envp; *p != nullptr; ++p) {
        if (std::strncmp(*p, "VESK", 4) == 0) {
            put_variable(out, *p);
            any = true;
        }
    }
    if (!any) {
        out.put("  (none)\n");
    }
}

int report_failed(const char* what)
{
    write_all(STDERR_FILENO, what, std::strlen(what));
    return status_report_failed;
}

int chosen_status()
{
    const char* text = std::getenv("STANDIN_STATUS");
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    int status = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || (status = status * 10 + (*p - '0')) > 255) {
            return report_failed("VESK stand-in: STANDIN_STATUS must be a number from 0 to 255\n");
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv, char** envp)
{
    static_cast<void>(argc);
    // A write that fails must come back as an error to report, not end the stand-in by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const char* report = std::getenv("STANDIN_REPORT");
    if (report == nullptr || *report == '\0') {
        buffered_output out(STDOUT_FILENO, out_buffer, sizeof out_buffer);
        put_readable(out, argv, envp);
        if (!out.flush()) {
            return report_failed("VESK stand-in: cannot write the report to standard output\n");
        }
        return chosen_status();
    }

    const int fd = open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return report_failed("VESK stand-in: cannot open the report file\n");
    }
    buffered_output out(fd, out_buffer, sizeof out_buffer);
    put_raw_vector(out, argv);
    put_raw_vector(out, envp);
    if (!out.flush() || close(fd) != 0) {
        return report_failed("VESK stand-in: cannot write the report file\n");
    }
    return chosen_status();
}
