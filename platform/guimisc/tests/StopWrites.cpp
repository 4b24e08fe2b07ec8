// A library for LD_PRELOAD that stops the process (SIGSTOP) in the middle of
// a write, so that a test can kill it there with SIGKILL. KELPA_STOP_AT says
// where: "write:SUFFIX:BYTES" stops before the write that would take the
// bytes written to files whose path ends with SUFFIX past BYTES;
// "rename:SUFFIX:COUNT" stops before the COUNT-th rename onto such a path. A
// SUFFIX "START*END" matches a file whose name starts with START and ends
// with END.
// Without the variable every call goes through unchanged.

// The names of the calls as the C library gives them, both offset sizes.
#undef _FILE_OFFSET_BITS
#ifndef _LARGEFILE64_SOURCE
#define _LARGEFILE64_SOURCE 1
#endif
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Stop {
    bool set = false;
    bool renames = false;
    std::string suffix;
    long long limit = 0;
    long long seen = 0;
};

Stop& stop()
{
    static Stop s = [] {
        Stop made;
        const char* text = std::getenv("KELPA_STOP_AT");
        if (text == nullptr) return made;
        const std::string stopAt(text);
        const size_t first = stopAt.find(':');
        const size_t last = stopAt.rfind(':');
        if (first == std::string::npos || last == first) return made;
        made.renames = stopAt.compare(0, first, "rename") == 0;
        made.suffix = stopAt.substr(first + 1, last - first - 1);
        made.limit = std::atoll(stopAt.c_str() + last + 1);
        made.set = true;
        return made;
    }();
    return s;
}

bool endsWith(const char* path, const std::string& suffix)
{
    const size_t star = suffix.find('*');
    if (star != std::string::npos) {
        const char* slash = std::strrchr(path, '/');
        const char* name = slash ? slash + 1 : path;
        return std::strncmp(name, suffix.c_str(), star) == 0 && endsWith(name, suffix.substr(star + 1));
    }
    const size_t n = std::strlen(path);
    return n >= suffix.size() && std::memcmp(path + n - suffix.size(), suffix.data(), suffix.size()) == 0;
}

void beforeWrite(int fd, size_t size)
{
    Stop& s = stop();
    if (!s.set || s.renames) return;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = '\0';
    if (!endsWith(path, s.suffix)) return;
    if (s.seen + static_cast<long long>(size) > s.limit) ::raise(SIGSTOP);
    s.seen += static_cast<long long>(size);
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    beforeWrite(fd, size);
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    beforeWrite(fd, size);
    return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    beforeWrite(fd, size);
    return real(fd, data, size, offset);
}

int rename(const char* from, const char* to)
{
    static auto real = next<int (*)(const char*, const char*)>("rename");
    Stop& s = stop();
    if (s.set && s.renames && endsWith(to, s.suffix) && ++s.seen >= s.limit) ::raise(SIGSTOP);
    return real(from, to);
}

} // extern "C"
