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

void runExitHooks()
{
    HookList& l = hookList();
    for (;;) {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(l.mutex);
            if (l.hooks.empty()) break;
            hook = std::move(l.hooks.back().second);
            l.hooks.pop_back();
        }
        try {
            if (hook) hook();
        } catch (...) {
            // a failing close must not keep the others from running
        }
    }
    std::fflush(nullptr);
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
    runExitHooks();
    std::fflush(nullptr);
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
    runExitHooks();
    return status;
}

} // namespace solver
