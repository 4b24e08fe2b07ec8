#pragma once

// The water-quality readers on a strip of 4 nodes and 2 triangles: a model
// record of the run's extents, its conditions, and the reads that must
// pass or end in a fatal stop (after which the calculation file must still
// pass cgnscheck).

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"

#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FloatingPoint.h>
#include <solver/Stop.h>

#include <umbolib/umbolib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace lftest {

constexpr int kWqNodes = 4;
constexpr int kWqElems = 2;

struct WqOptions {
    int model = 1;
    int nlayer = 2;
    int nphyto = 6;
    int nzoo = 6;
    int nbound = 0;
    int nseries = 4; // NSERIES: one row of the series arrays
    bool density = true;
};

struct WqRun {
    layerflow::GlobalConditions gc;
    layerflow::Constants k;
    layerflow::Dimensions d;
    layerflow::ModelArrays m;

    explicit WqRun(const WqOptions& o)
    {
        layerflow::setConstantsBlock(k);
        gc.GRAVITY = solver::single(9.8f);
        layerflow::SizingInputs in;
        in.NNODE = kWqNodes;
        in.NELEM = kWqElems;
        in.NLAYER = o.nlayer;
        in.ICON[5] = o.density ? 1 : 0;
        in.ICON[6] = o.model;
        in.MPN_COUNT = o.nphyto;
        in.ZPN_COUNT = o.nzoo;
        layerflow::applySwitchCounts(d, in);
        d.NBOUND = o.nbound;
        d.NBND_NODE_MAX = 2;
        d.NSERIES = o.nseries;
        gc.NLAYER = o.nlayer;
        gc.NNODE = kWqNodes;
        gc.NELEM = kWqElems;
        gc.NBOUND = o.nbound;
        gc.icon(6) = in.ICON[5];
        gc.icon(7) = o.model;
        layerflow::allocateModelArrays(m, d, false);
    }

    // Runs read(fid, ier) on the opened file.
    void read(const std::string& path, const std::function<void(int, int&)>& read)
    {
        OpenCase c(path);
        read(c.fid, c.ier);
    }

    // The same in a child process that must end in a fatal stop, with the
    // calculation file closed by the exit hook as the program does; returns
    // the child's standard output.
    static std::string stop(const std::string& path, const std::function<void(int, int&)>& read)
    {
        return expectFatalStop([&] {
            int fid = 0, ier = 0;
            const int mode = UMBO_MODE_MODIFY;
            CG_UMBO_OPEN_F2C(path.c_str(), &mode, &fid, &ier, static_cast<int>(path.size()));
            solver::addExitHook([fid] {
                int e = 0;
                CG_UMBO_CLOSE_F2C(&fid, &e);
            });
            read(fid, ier);
        });
    }
};

// cgnscheck (when installed) accepts the file.
inline void expectCgnsCheckClean(const std::string& path)
{
    const std::string checker = LAYERFLOW_CGNSCHECK;
    if (checker.empty()) return;
    const std::string out = path + ".check";
    const int rc = std::system(("'" + checker + "' '" + path + "' > '" + out + "' 2>&1").c_str());
    const std::string text = readText(out);
    EXPECT_EQ(rc, 0) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

inline std::vector<double> layerNumbers(int n)
{
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

// A column of n rows: base + 10 * row.
inline std::vector<double> rowValues(int n, double base)
{
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(base + 10.0 * i);
    return v;
}

} // namespace lftest
