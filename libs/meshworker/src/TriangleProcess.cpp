/*
 * Runs a triangulation inside the calling process or through a helper program, as the caller
 * chooses. The helper route turns the input arrays into request bytes, feeds them to the helper
 * from a second thread while the calling thread collects its output, and parses that reply only
 * after a zero exit status. The stream variant of execute takes the same route but passes the
 * bytes through unparsed. The helper path is looked up once and shared by later runs.
 */
#include <meshworker/TriangleProcess.h>

#include "TriangleRun.h"

#include <meshworker/MeshWorker.h>

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Pipe.h>
#include <Poco/Process.h>

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <thread>

namespace meshworker {

namespace {

// dladdr on the function's own address finds the binary that holds this code, and realpath follows
// symbolic links so the search starts at the real file. For /opt/app/lib/libx.so the result is
// /opt/app/lib; a failed lookup gives an empty string.
std::string directoryOfThisLibrary()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&directoryOfThisLibrary), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    char resolved[PATH_MAX];
    std::string file = realpath(info.dli_fname, resolved) != nullptr ? std::string(resolved) : info.dli_fname;
    const std::string::size_type slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// The helper lies beside the library, or in the program folder next to the
// library folder. TAFO_MESHWORKER_HELPER may name another helper, but only by
// an absolute path.
std::string findHelper()
{
    const char* configured = std::getenv("TAFO_MESHWORKER_HELPER");
    if (configured != nullptr && configured[0] == '/') {
        return configured;
    }
    const std::string dir = directoryOfThisLibrary();
    if (dir.empty()) {
        return std::string();
    }
    const std::string beside = dir + "/meshworker";
    if (Poco::File(beside).exists()) {
        return beside;
    }
    // With dir /opt/app/lib the second candidate is /opt/app/bin/meshworker. If neither file
    // exists, the path beside the library is returned, so runHelper has a path to name in its
    // exception.
    const std::string::size_type slash = dir.rfind('/');
    const std::string bin = (slash == std::string::npos ? dir : dir.substr(0, slash)) + "/bin/meshworker";
    return Poco::File(bin).exists() ? bin : beside;
}

// Writes the request from its own thread, with SIGPIPE blocked there, so a
// helper that dies early gives a failed write instead of killing the caller,
// and so reading the reply never waits on a full input pipe.
class RequestWriter {
public:
    // The thread uses both arguments by reference, so the pipe and the bytes must outlive this
    // object.
    RequestWriter(Poco::Pipe& pipe, const std::string& bytes) : m_thread([&pipe, &bytes]() { writeAll(pipe, bytes); })
    {}
    ~RequestWriter() { join(); }
    void join()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    static void writeAll(Poco::Pipe& pipe, const std::string& bytes)
    {
        sigset_t pipeSet, old;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
        try {
            size_t done = 0;
            while (done < bytes.size()) {
                // Caps a write at 1 MiB so the length fits an int. A short write only moves done
                // forward, and the loop sends the rest.
                const size_t chunk = std::min<size_t>(bytes.size() - done, 1 << 20);
                const int n = pipe.writeBytes(bytes.data() + done, static_cast<int>(chunk));
                if (n <= 0) {
                    break;
                }
                done += static_cast<size_t>(n);
            }
        } catch (...) {
            // The helper stopped reading; its exit status tells the rest.
        }
        // Closing the write end gives the helper its end of input; a helper that reads to the end
        // would otherwise keep waiting.
        pipe.close(Poco::Pipe::CLOSE_WRITE);
        const struct timespec zero = {0, 0};
        // A write to a closed pipe leaves SIGPIPE pending on this thread. It must be consumed
        // before the old mask returns, or it could be delivered at that moment.
        while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {}
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    std::thread m_thread;
};

// Starts the helper with the switch string as its only argument, feeds it
// the request and returns its whole standard output; throws
// TriangleProcessError on a non-zero exit status.
std::string runHelper(const std::string& switches, const std::string& request)
{
    const std::string& path = TriangleProcess::helperPath();
    if (path.empty() || !Poco::File(path).exists()) {
        throw Poco::FileNotFoundException("meshworker helper program", path);
    }
    Poco::Process::Args args;
    args.push_back(switches);
    Poco::Pipe inPipe;
    Poco::Pipe outPipe;
    Poco::ProcessHandle handle = Poco::Process::launch(path, args, &inPipe, &outPipe, nullptr);

    std::string reply;
    {
        // Leaving this block joins the writer thread before the output pipe is closed and the exit
        // status is collected.
        RequestWriter writer(inPipe, request);
        try {
            char buffer[65536];
            int n;
            while ((n = outPipe.readBytes(buffer, sizeof(buffer))) > 0) {
                reply.append(buffer, static_cast<size_t>(n));
            }
        } catch (...) {
            writer.join();
            outPipe.close();
            handle.wait();
            throw;
        }
    }
    outPipe.close();
    const int status = handle.wait();
    // Checked before the reply is handed on, so output from a helper that fails after writing is
    // dropped.
    if (status != 0) {
        throw TriangleProcessError("Triangulation failed.");
    }
    return reply;
}

} // namespace

const std::string& TriangleProcess::helperPath()
{
    // Decided once, on first use, and never changed afterwards.
    static const std::string path = findHelper();
    return path;
}

void TriangleProcess::execute(const std::string& switches, const std::vector<double>& points,
                              const std::vector<int>& triangles, const std::vector<int>& segments,
                              const std::vector<int>& segmentMarkers, const std::vector<int>& edges,
                              const std::vector<int>& edgeMarkers, triangleio_t* out, bool sameProcess)
{
    if (sameProcess) {
        execute_sameProcess(switches, points, triangles, segments, segmentMarkers, edges, edgeMarkers, out);
    } else {
        execute_independentProcess(switches, points, triangles, segments, segmentMarkers, edges, edgeMarkers, out);
    }
}

// Reads the request to its end as raw bytes and writes to reply only after runHelper has returned,
// so a failed run adds nothing to reply.
void TriangleProcess::execute(const std::string& switches, std::istream* request, std::ostream* reply)
{
    const std::string bytes((std::istreambuf_iterator<char>(*request)), std::istreambuf_iterator<char>());
    const std::string answer = runHelper(switches, bytes);
    reply->write(answer.data(), static_cast<std::streamsize>(answer.size()));
}

// The vectors are taken by value: the input record points straight into them, so the engine works
// on these copies and not on the caller's arrays.
void TriangleProcess::execute_sameProcess(std::string switches, std::vector<double> points, std::vector<int> triangles,
                                          std::vector<int> segments, std::vector<int> segmentMarkers,
                                          std::vector<int> edges, std::vector<int> edgeMarkers, triangleio_t* out)
{
    triangleio_t in;
    MeshWorker::linkToTriangulateio(&points, &triangles, &segments, &segmentMarkers, &edges, &edgeMarkers, &in);
    // Cleared before the marker check and the engine run, so the caller finds a zeroed record, not
    // leftover values, when the markers are refused or the mesh cannot be created.
    MeshWorker::clearTriangleIo(out);
    detail::checkSegmentMarkers(segments, segmentMarkers);
    detail::runTriangle(switches, &in, out);
}

// The output record is first touched when the reply is parsed, so a failed helper leaves it as it
// was, unlike execute_sameProcess, which clears it first.
void TriangleProcess::execute_independentProcess(const std::string& switches, const std::vector<double>& points,
                                                 const std::vector<int>& triangles, const std::vector<int>& segments,
                                                 const std::vector<int>& segmentMarkers, const std::vector<int>& edges,
                                                 const std::vector<int>& edgeMarkers, triangleio_t* out)
{
    std::ostringstream request;
    MeshWorker::writeFromVectors(points, triangles, segments, segmentMarkers, edges, edgeMarkers, &request);
    const std::string reply = runHelper(switches, request.str());
    std::istringstream in(reply);
    MeshWorker::readToTriangulateio(&in, out);
}

} // namespace meshworker
