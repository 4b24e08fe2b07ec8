// A whole tracer_solver run on a grid of 101 x 101 nodes: a solid-body
// rotation whose tracers follow the Euler steps of the rotation exactly.
// The test executable has a short time limit, so a run whose sub-steps cost
// more on fine grids fails it.
#include "TracerFiles.h"

#include <umbolib/CalcFile.h>

#include <cmath>
#include <complex>

namespace {

using namespace tracertest;
using umbolib::CalcFile;
using umbolib::OpenMode;

constexpr int kN = 101;                              // nodes along i and j, 1 m apart
constexpr double kCentre = 50.0;                     // centre of the rotation, x and y
constexpr double kOmega = 6.283185307179586 / 120.0; // one turn in 120 s

std::string rotation(double time)
{
    return "solution " + std::to_string(time) + "\n" + constNode("Depth", kN, kN, 1.0) +
           constNode("Elevation", kN, kN, 0.0) +
           nodeText("VelocityX", kN, kN, [](int, int j) { return -kOmega * ((j - 1) - kCentre); }) +
           nodeText("VelocityY", kN, kN, [](int i, int) { return kOmega * ((i - 1) - kCentre); }) + "end\n";
}

using FineGridRun = TracerFilesTest;

// 25 tracers on the lattice 0.25 .. 0.75 (step 0.125) along xi and eta,
// supplied once at the end of the first 1-s sub-step (whose clock reads
// 121 s: the sub-steps count from the time of the interval's end); the bilinear velocity
// of a linear field is exact, so each later sub-step multiplies the
// position about the centre (as a complex number) by 1 + i omega ddt. Two
// blocks of 60 sub-steps: 59 and 119 moves.
TEST_F(FineGridRun, SolidBodyRotationFollowsItsEulerSteps)
{
    build("flow.cgn", gridText(kN, kN, 1.0, 1.0) + rotation(0.0) + rotation(120.0));
    build("project.cgn", gridText(kN, kN, 1.0, 1.0) +
                             "string inputfile flow.cgn\nreal ddt 1\ninteger moi 2\nreal end_time 1000\n"
                             "integer j_flow 0\nreal spread_start 120\nreal spread_end 121\nreal spread_interval 1\n"
                             "integer j_spread 1\ninteger maxTracerNumber 100\ninteger maxNumberInCell 10\n"
                             "real xi_1 0.25\nreal xi_2 0.75\nreal d_trace_xi 0.125\n"
                             "real eta_1 0.25\nreal eta_2 0.75\nreal d_trace_eta 0.125\n");
    const RunResult r = runSolver({"project.cgn"});
    ASSERT_EQ(r.status, 0) << r.output;

    const double cell = static_cast<double>(1.0f / static_cast<float>(kN - 1)); // dxi and deta
    CalcFile f(file("project.cgn"), OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 2);
    const int moves[] = {59, 119};
    for (int step = 1; step <= 2; ++step) {
        const auto groups = f.readParticleGroups(step);
        ASSERT_EQ(groups.size(), 1u) << r.output;
        const auto& tracers = groups[0];
        ASSERT_EQ(tracers.x.size(), 25u) << step;
        const std::complex<double> turn = std::pow(std::complex<double>(1.0, kOmega), moves[step - 1]);
        for (int k = 0; k < 25; ++k) {
            // Supply order: xi outer, eta inner.
            const std::complex<double> start(0.25 + 0.125 * (k / 5), 0.25 + 0.125 * (k % 5));
            const std::complex<double> centre(kCentre, kCentre);
            const std::complex<double> z = (start / cell - centre) * turn + centre;
            EXPECT_NEAR(tracers.x[k], z.real(), 1e-9) << step << " " << k;
            EXPECT_NEAR(tracers.y[k], z.imag(), 1e-9) << step << " " << k;
        }
    }
}

} // namespace
