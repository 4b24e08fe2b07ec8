#pragma once

// The state a program's start-up leaves, written to a text file by the
// reader drivers and read back by the tests: one line per array (name,
// extents, then every value in storage order, reals with 17 digits so
// they read back bit for bit) and one per condition field.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lftest {

class DumpWriter {
public:
    explicit DumpWriter(const std::string& path) : f_(std::fopen(path.c_str(), "w")) {}
    ~DumpWriter()
    {
        if (f_) std::fclose(f_);
    }
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    template <typename T, int R>
    void array(const char* name, const solver::FArray<T, R>& a)
    {
        std::fprintf(f_, "%s %d", name, R);
        for (int k = 1; k <= R; ++k) std::fprintf(f_, " %lld", static_cast<long long>(a.extent(k)));
        const T* p = a.data();
        for (std::int64_t i = 0; i < a.size(); ++i) std::fprintf(f_, " %.17g", static_cast<double>(p[i]));
        std::fputc('\n', f_);
    }
    void field(const char* name, double v) { std::fprintf(f_, "%s 0 %.17g\n", name, v); }

    // Every model array and the condition fields of gc.
    void modelRecord(const layerflow::ModelArrays& m);
    void conditionFields(const layerflow::GlobalConditions& gc);
    // The fields the water-quality readers write (conditionFields writes
    // them too).
    void waterQualityFields(const layerflow::GlobalConditions& gc);

private:
    std::FILE* f_;
};

// A dump read back: extents and values per name (fields have no extents).
struct DumpEntry {
    std::vector<long long> extents;
    std::vector<double> values;
};
using Dump = std::map<std::string, DumpEntry>;

Dump readDump(const std::string& path);

} // namespace lftest
