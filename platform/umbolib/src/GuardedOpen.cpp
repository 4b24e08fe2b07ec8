/*
 * Runs an open of a calculation file in this process under a limit on processor time and address
 * space, and turns a crash into an error text. openGuarded marks the place to return to, and Guard
 * sets the handlers and limits; onSignal jumps back when a caught signal arrives on that thread.
 * Whether the open returns, throws or is stopped, the former handlers and limits are put back
 * before openGuarded ends.
 */
#include "GuardedOpen.h"

#include "JournalDriver.h"

#include <csetjmp>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace umbolib {

namespace {

const int kCaught[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU};
const int kCaughtCount = int(sizeof kCaught / sizeof kCaught[0]);

struct Guard;

// The guard of the open that runs now (at most one: openGuarded holds
// guardMutex()), for the signal handler; null when none runs.
Guard* volatile g_active = nullptr;

std::mutex& guardMutex()
{
    static std::mutex m;
    return m;
}

void onSignal(int sig);

// The system counts processor time from the start of the process, so the bound is the time used
// plus kOpenSeconds. Fractions are dropped and 1 added: 12.4 s user and 3.2 s system give 16, and
// a bound of 76.
rlim_t processorSeconds()
{
    rusage use = {};
    ::getrusage(RUSAGE_SELF, &use);
    return rlim_t(use.ru_utime.tv_sec + use.ru_stime.tv_sec + 1);
}

#if !defined(__SANITIZE_ADDRESS__)
rlim_t addressSpace()
{
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}
#endif

// The bounds and handlers of the open, those they replace, and where a
// caught signal goes back to.
struct Guard {
    sigjmp_buf jump;
    volatile sig_atomic_t signal = 0;
    pthread_t thread = pthread_self();
    struct sigaction old[kCaughtCount];
    rlimit cpu = {}, memory = {};
    stack_t oldStack = {};
    // A stack of its own lets the handler run even when the thread's stack has overflowed.
    char stack[64 * 1024];

    void set()
    {
        stack_t alt = {};
        alt.ss_sp = stack;
        alt.ss_size = sizeof stack;
        ::sigaltstack(&alt, &oldStack);
        struct sigaction act = {};
        act.sa_handler = onSignal;
        act.sa_flags = SA_ONSTACK | SA_NODEFER;
        sigemptyset(&act.sa_mask);
        for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &act, &old[i]);
        ::getrlimit(RLIMIT_CPU, &cpu);
        ::getrlimit(RLIMIT_AS, &memory);
        rlimit bound = cpu;
        // Only the soft limit changes, and it may not exceed the hard one; lowering the hard limit
        // could not be undone without privileges.
        bound.rlim_cur = std::min(cpu.rlim_max, processorSeconds() + kOpenSeconds);
        ::setrlimit(RLIMIT_CPU, &bound);
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves far more address space than this.
        bound = memory;
        bound.rlim_cur = std::min(memory.rlim_max, addressSpace() + kOpenBytes);
        ::setrlimit(RLIMIT_AS, &bound);
#endif
    }

    void restore()
    {
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::setrlimit(RLIMIT_AS, &memory);
        for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &old[i], nullptr);
        ::sigaltstack(&oldStack, nullptr);
    }
};

void onSignal(int sig)
{
    Guard* g = g_active;
    // Raised in another thread than the open's: not the open's to catch.
    if (!g || !pthread_equal(g->thread, pthread_self())) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    // Stored before the jump, since openGuarded reads it to word the reason.
    g->signal = sig;
    siglongjmp(g->jump, 1);
}

} // namespace

std::string openStoppedWhy(const std::string& path, int sig)
{
    if (sig == SIGXCPU)
        return "the CGNS library did not finish opening " + path + " within " + std::to_string(kOpenSeconds) +
               " s of processor time";
    return "the CGNS library crashed opening " + path + " (signal " + std::to_string(sig) + ")";
}

std::string openGuarded(const std::string& path, const std::function<void()>& open)
{
    std::lock_guard<std::mutex> one(guardMutex());
    // On the heap, so what set and the handler store is still defined after the jump, which is not
    // assured for plain locals.
    auto guard = std::make_unique<Guard>();
    Guard& g = *guard;
    g_active = &g;
    // The jump target and g_active must be ready before set installs the handlers. The 1 saves the
    // signal mask, which the jump then restores.
    if (sigsetjmp(g.jump, 1) == 0) {
        g.set();
        try {
            open();
        } catch (...) {
            g.restore();
            g_active = nullptr;
            throw;
        }
        g.restore();
        g_active = nullptr;
        return {};
    }
    // Reached only by the jump from onSignal.
    g.restore();
    g_active = nullptr;
    const std::string why = openStoppedWhy(path, g.signal);
    journal::abandon(path, why);
    return why;
}

} // namespace umbolib
