// A stand-in for the VESK runtime's launcher, bin/VESK under a runtime home. It runs nothing:
// it reports the argument vector and environment it was started with, then exits.
//
//   STANDIN_REPORT=FILE  write the whole argument vector and environment to FILE, byte for byte:
//                          "<argc>\n" then each argument followed by a NUL byte,
//                          "<envc>\n" then each environment entry followed by a NUL byte.
//                        Unset or empty: print them readably on standard output instead, the
//                        arguments and the VESK variables, with unprintable bytes escaped.
//   STANDIN_STATUS=N     exit with status N (0 to 255); unset or empty: 0.
//
// Neither variable is removed from what is reported.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int status_report_failed = 99;

// Static, not on the stack: the tests start the stand-in with tiny stack limits.
char out_buffer[65536];

class output {
  public:
    explicit output(int fd) : fd_(fd) {}
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    void put(const char* text, std::size_t length)
    {
        while (length > 0) {
            if (used_ == sizeof buffer_) {
                flush();
            }
            const std::size_t part = length < sizeof buffer_ - used_ ? length : sizeof buffer_ - used_;
            std::memcpy(buffer_ + used_, text, part);
            used_ += part;
            text += part;
            length -= part;
        }
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put_char(char c) { put(&c, 1); }
    void put_number(unsigned long n)
    {
        char digits[24];
        std::size_t at = sizeof digits;
        do {
            digits[--at] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        put(digits + at, sizeof digits - at);
    }

    // False when any write failed.
    bool flush()
    {
        for (const char* p = buffer_; used_ > 0;) {
            const ssize_t n = write(fd_, p, used_);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ok_ = false;
                used_ = 0;
                break;
            }
            p += n;
            used_ -= static_cast<std::size_t>(n);
        }
        return ok_;
    }

  private:
    int fd_;
    bool ok_ = true;
    std::size_t used_ = 0;
    char (&buffer_)[sizeof out_buffer] = out_buffer; // one output at a time
};

unsigned long count(char** vector)
{
    unsigned long n = 0;
    while (vector[n] != nullptr) {
        ++n;
    }
    return n;
}

void put_raw_vector(output& out, char** vector)
{
    out.put_number(count(vector));
    out.put_char('\n');
    for (char** p = vector; *p != nullptr; ++p) {
        out.put(*p, std::strlen(*p) + 1);
    }
}

// 'text', with backslash escapes for the quote, the backslash and every byte that is not
// printable ASCII, so blanks, tabs, newlines and other bytes can all be told apart.
void put_quoted(output& out, const char* text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.put_char('\'');
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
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
    out.put_char('\'');
}

void put_readable(output& out, char** argv, char** envp)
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
            const char* equals = std::strchr(*p, '=');
            const std::size_t name_length = equals ? static_cast<std::size_t>(equals - *p) : std::strlen(*p);
            out.put("  ");
            out.put(*p, name_length);
            out.put_char('=');
            put_quoted(out, equals ? equals + 1 : "");
            out.put_char('\n');
            any = true;
        }
    }
    if (!any) {
        out.put("  (none)\n");
    }
}

int chosen_status()
{
    const char* text = std::getenv("STANDIN_STATUS");
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    const long status = std::strtol(text, &end, 10);
    return *end == '\0' && status >= 0 && status <= 255 ? static_cast<int>(status) : status_report_failed;
}

void complain(const char* what)
{
    const ssize_t ignored = write(STDERR_FILENO, what, std::strlen(what));
    static_cast<void>(ignored);
}

} // namespace

int main(int argc, char** argv, char** envp)
{
    static_cast<void>(argc);
    const char* report = std::getenv("STANDIN_REPORT");
    if (report == nullptr || *report == '\0') {
        output out(STDOUT_FILENO);
        put_readable(out, argv, envp);
        out.flush();
        return chosen_status();
    }

    const int fd = open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        complain("VESK stand-in: cannot open the report file\n");
        return status_report_failed;
    }
    output out(fd);
    put_raw_vector(out, argv);
    put_raw_vector(out, envp);
    if (!out.flush() || close(fd) != 0) {
        complain("VESK stand-in: cannot write the report file\n");
        return status_report_failed;
    }
    return chosen_status();
}
