/*
 * Keeps a process-wide list of closing actions and runs it whenever the program ends through one
 * of these functions. runSolverMain calls the program body and turns an exception that escapes it
 * into fatalStop. fatalStop and normalEnd leave through std::_Exit, which skips static destructors
 * and atexit handlers, so hooks and stream flushes must come before it. A close that fails turns a
 * successful run into a failed one.
 */
#include "solver/Stop.h"

#include "solver/Cp932.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace solver {

namespace {

struct HookList {
    std::mutex mutex;
    std::vector<std::pair<int, std::function<void()>>> hooks;
    // Ids start at 1, which leaves 0 free to mean "no hook", as TextFile::close() tests it.
    int nextId = 1;
};

HookList& hookList()
{
    static HookList* list = new HookList; // never destroyed: usable during exit
    return *list;
}

void writeLine(const std::string& text)
{
    const std::string s = toCp932(text);
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int addExitHook(std::function<void()> hook)
{
    HookList& l = hookList();
    std::lock_guard<std::mutex> lock(l.mutex);
    const int id = l.nextId++;
    l.hooks.emplace_back(id, std::move(hook));
    return id;
}

void removeExitHook(int id)
{
    HookList& l = hookList();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (auto it = l.hooks.begin(); it != l.hooks.end(); ++it) {
        if (it->first == id) {
            l.hooks.erase(it);
            return;
        }
    }
}

// Takes hooks from the back, so the last one registered runs first. Each is removed under the lock
// but called after the lock is released: a hook may call removeExitHook(), as TextFile::close()
// does, and would otherwise deadlock on the mutex.
bool runExitHooks()
{
    bool whole = true;
    HookList& l = hookList();
    for (;;) {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(l.mutex);
            if (l.hooks.empty()) break;
            hook = std::move(l.hooks.back().second);
            l.hooks.pop_back();
        }
        // A failing close is reported and does not keep the others from
        // running.
        try {
            if (hook) hook();
        } catch (const std::exception& e) {
            writeLine(std::string(" ") + e.what());
            std::fprintf(stderr, "%s\n", e.what());
            whole = false;
        } catch (...) {
            whole = false;
        }
    }
    // The flush stands first in the expression, so it happens even after a hook has failed.
    return std::fflush(nullptr) == 0 && whole;
}

void fatalStop(const std::vector<std::string>& lines, const std::string& stopText)
{
    for (const std::string& line : lines) writeLine(line);
    if (!stopText.empty()) writeLine(stopText);
    std::fflush(stdout);
    runExitHooks();
    std::_Exit(kFatalExitStatus);
}

void fatalStopText(const std::string& stopText) { fatalStop({}, stopText); }

void normalEnd()
{
    const bool closed = runExitHooks();
    // What could not be written (a file or standard output) fails the run.
    if (!closed || std::ferror(stdout) != 0) {
        if (std::ferror(stdout) != 0) std::fprintf(stderr, "write error on standard output\n");
        std::_Exit(kFatalExitStatus);
    }
    std::_Exit(0);
}

} // namespace solver

#include <exception>
#include <new>

namespace solver {

int runSolverMain(const std::function<int()>& body)
{
    int status = 0;
    try {
        status = body();
    } catch (const std::bad_alloc&) {
        fatalStop({" ALLOCATION ERROR : NOT ENOUGH MEMORY"});
    } catch (const std::exception& e) {
        fatalStop({std::string(" ") + e.what()});
    } catch (...) {
        fatalStop({" UNKNOWN ERROR"});
    }
    // A failed close replaces only a zero status: 0 becomes kFatalExitStatus, while a body that
    // returned 3 still ends with 3.
    if (!runExitHooks() && status == 0) status = kFatalExitStatus;
    return status;
}

} // namespace solver
