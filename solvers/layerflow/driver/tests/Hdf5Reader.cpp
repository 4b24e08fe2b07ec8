// A reader of a calculation file through HDF5's API alone, as another
// program of a host reads results: it takes the readers' byte of the file
// (umbolib::kReadLockOffset, shared) as umbolib's readers do, and prints a
// line an output: its time and the sums of its node arrays, sorted. A file
// that it cannot read gives "refused: " and the reason, and status 3.
//
//   layerflow_hdf5_reader FILE
#include <umbolib/CalcFile.h>

#include <hdf5.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Seen {
    double time = 0.0;
    std::vector<double> sums;
};

double sumOf(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

// The whole of an HDF5 dataset as doubles; throws where it does not read.
std::vector<double> readDataset(hid_t at, const std::string& path)
{
    const hid_t set = H5Dopen2(at, path.c_str(), H5P_DEFAULT);
    if (set < 0) throw std::runtime_error("no dataset " + path);
    const hid_t space = H5Dget_space(set);
    const hssize_t n = space < 0 ? -1 : H5Sget_simple_extent_npoints(space);
    std::vector<double> v(n > 0 ? std::size_t(n) : 0);
    const herr_t rc = n < 0 ? -1 : H5Dread(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data());
    if (space >= 0) H5Sclose(space);
    H5Dclose(set);
    if (rc < 0) throw std::runtime_error("dataset " + path + " does not read");
    return v;
}

herr_t addName(hid_t, const char* name, const H5L_info_t*, void* names)
{
    static_cast<std::vector<std::string>*>(names)->push_back(name);
    return 0;
}

// Takes the readers' byte of fd shared, waiting for a commit's writes in
// place at most 10 s.
bool lockForReading(int fd)
{
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = umbolib::kReadLockOffset;
    lock.l_len = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<Seen> readWithHdf5(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !lockForReading(fd)) throw std::runtime_error("the readers' byte of " + file + " is not free");
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const hid_t h = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (h < 0) throw std::runtime_error(file + " does not open with HDF5");
    // A case before its first output holds no history.
    const bool history = H5Lexists(h, "/umboBase/BaseIterativeData", H5P_DEFAULT) > 0;
    const std::vector<double> times =
        history ? readDataset(h, "/umboBase/BaseIterativeData/TimeValues/ data") : std::vector<double>();
    std::vector<Seen> seen;
    for (std::size_t k = 1; k <= times.size(); ++k) {
        char zone[64];
        std::snprintf(zone, sizeof zone, "/umboBase/umboZone/FlowSolution%06zu", k);
        const hid_t g = H5Gopen2(h, zone, H5P_DEFAULT);
        if (g < 0) throw std::runtime_error(std::string("no ") + zone);
        std::vector<std::string> names;
        H5Literate(g, H5_INDEX_NAME, H5_ITER_INC, nullptr, addName, &names);
        H5Gclose(g);
        Seen one;
        one.time = times[k - 1];
        for (const std::string& name : names) {
            if (name.empty() || name[0] == ' ' || name == "GridLocation") continue;
            one.sums.push_back(sumOf(readDataset(h, std::string(zone) + "/" + name + "/ data")));
        }
        std::sort(one.sums.begin(), one.sums.end());
        seen.push_back(one);
    }
    H5Fclose(h);
    ::close(fd);
    return seen;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: layerflow_hdf5_reader FILE\n");
        return 2;
    }
    try {
        for (const Seen& s : readWithHdf5(argv[1])) {
            std::printf("%.17g", s.time);
            for (double v : s.sums) std::printf(" %.17g", v);
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::printf("refused: %s\n", e.what());
        return 3;
    }
    return std::fflush(stdout) == 0 ? 0 : 4;
}
