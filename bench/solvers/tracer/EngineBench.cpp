// The engine on a 400 x 100 grid with a uniform flow and 2e5 primary
// tracers over one interval of 100 sub-steps with diffusion, against a
// plain loop that makes the same advection-diffusion step for every tracer
// on the same arrays; and the output of one block alone.
#include <tracer/Engine.h>
#include <tracer/Routines.h>
#include <umbolib/CalcFile.h>
#include <umbolib/umbolib.h>

#include <solver/FloatingPoint.h>
#include <solver/TextFile.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kNi = 400, kNj = 100, kTracers = 200000, kSteps = 100;
constexpr double kDdt = 0.1;

struct Setup {
    tracer::Model m;
    int project = 0;
    std::vector<double> xi0, eta0;
    std::filesystem::path dir;

    Setup()
    {
        dir = std::filesystem::temp_directory_path() / ("tracer_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string flowPath = (dir / "flow.cgn").string(), projectPath = (dir / "project.cgn").string();
        std::vector<double> x, y;
        for (int j = 0; j < kNj; ++j)
            for (int i = 0; i < kNi; ++i) {
                x.push_back(i);
                y.push_back(j);
            }
        {
            umbolib::CalcFile flow(flowPath, umbolib::OpenMode::Create);
            flow.writeStructuredGrid2d(kNi, kNj, x, y);
            flow.startSolution();
            flow.writeSolutionTime(0.0);
            const std::vector<double> one(x.size(), 1.0), zero(x.size(), 0.0);
            flow.writeSolutionValues("Depth", umbolib::Location::Node, one.data(), one.size());
            flow.writeSolutionValues("Elevation", umbolib::Location::Node, zero.data(), zero.size());
            flow.writeSolutionValues("VelocityX", umbolib::Location::Node, one.data(), one.size());
            flow.writeSolutionValues("VelocityY", umbolib::Location::Node, zero.data(), zero.size());
            flow.endSolution();
            umbolib::CalcFile file(projectPath, umbolib::OpenMode::Create);
            file.writeStructuredGrid2d(kNi, kNj, x, y);
            const auto top = umbolib::Scope::top();
            file.writeInteger(top, "j_spread", 1);
            file.writeInteger(top, "maxTracerNumber", kTracers);
            file.writeInteger(top, "maxNumberInCell", 100);
            file.writeInteger(top, "j_diff", 1);
            file.writeReal(top, "a_diff", 1.0);
            file.writeReal(top, "b_diff", 0.01);
        }
        int flowFile = 0, ier = 0, read = UMBO_MODE_READ, modify = UMBO_MODE_MODIFY;
        CG_UMBO_OPEN_F2C(flowPath.data(), &read, &flowFile, &ier, static_cast<int>(flowPath.size()));
        CG_UMBO_OPEN_F2C(projectPath.data(), &modify, &project, &ier, static_cast<int>(projectPath.size()));
        double iniVelXi = 0.0;
        // The label lines of the set-up go nowhere.
        std::fflush(stdout);
        const int saved = ::dup(1), null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        tracer::READ_TRACER_CONDITIONS(m, project, kDdt);
        tracer::READ_TRACER_GRID(m, flowFile, project, iniVelXi, 0.5);
        tracer::INIT_CLONES_VEGE_GRAVEL(m, project);
        tracer::INIT_FLOW_INPUT(m, flowFile, 0);
        tracer::READ_FLOW_STEP(m, 1, flowFile, 1, iniVelXi, 1.0);
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        ::close(null);
        std::mt19937_64 place(7);
        std::uniform_real_distribution<double> u(0.1, 0.9);
        for (int k = 0; k < kTracers; ++k) {
            xi0.push_back(u(place));
            eta0.push_back(u(place));
        }
    }
    ~Setup()
    {
        int ier = 0;
        CG_UMBO_CLOSE_F2C(&project, &ier);
        std::filesystem::remove_all(dir);
    }

    void reset()
    {
        m.nPrimary = kTracers;
        for (int k = 1; k <= kTracers; ++k) {
            m.xiPrimary(k) = xi0[k - 1];
            m.etaPrimary(k) = eta0[k - 1];
            m.movingPrimary(k) = 1;
            m.alivePrimary(k) = 1;
            m.generationPrimary(k) = 1;
            m.weightPrimary(k) = 1.0;
        }
    }
};

Setup& setup()
{
    static std::unique_ptr<Setup> s(new Setup);
    return *s;
}

void BM_Engine(benchmark::State& state)
{
    Setup& s = setup();
    int outputCount = 0, fish = 0, trj = 0, c1 = 0, c2 = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        double clock = 0.0;
        state.ResumeTiming();
        tracer::ADVANCE_TRACERS(s.m, s.project, 10.0, 2, outputCount, kSteps * kDdt, 0, 0.0, 0, kDdt, 0.0, -1.0, 1e9,
                                clock, fish, 1, kSteps, 1e9, trj, c1, c2);
    }
    state.SetItemsProcessed(state.iterations() * kTracers * kSteps);
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same step for every tracer, written as one plain loop: cell, four
// interpolations, two draws, logarithm, root, cosine and sine, reflection.
void BM_ReferenceStep(benchmark::State& state)
{
    Setup& s = setup();
    tracer::Model& m = s.m;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) {
            for (int p = 1; p <= kTracers; ++p) {
                const double xi = m.xiPrimary(p), eta = m.etaPrimary(p);
                const int I = static_cast<int>(xi / m.dxi) + 1, J = static_cast<int>(eta / m.deta) + 1;
                const double dx = xi - (I - 1) * m.dxi, dy = eta - (J - 1) * m.deta;
                const auto in = [&](const solver::FArray2<double>& f) {
                    return tracer::CELL_INTERP(m, f(I, J), f(I + 1, J), f(I, J + 1), f(I + 1, J + 1), dx, dy);
                };
                const double h = in(m.nodeDepth);
                if (!(h > 0.0)) continue;
                const double U = in(m.nodeVelXi), V = in(m.nodeVelEta), Q = in(m.nodeEddyViscosity);
                const double sd = std::sqrt(kDdt * 2.0 * (Q * m.a_diff + m.b_diff));
                const double R = std::sqrt(-2.0 * std::log(1.0 - m.random.next()));
                const double th = 6.283184 * m.random.next();
                double x2 = xi + U * kDdt + sd * std::cos(th) * R * m.xiPerLength(I + 1, J);
                double e2 = eta + V * kDdt + sd * std::sin(th) * R * m.etaPerLength(I, J + 1);
                if (e2 >= 1.0) e2 = 2.0 - e2;
                if (e2 <= 0.0) e2 = -e2;
                m.xiPrimary(p) = x2;
                m.etaPrimary(p) = e2;
            }
        }
        benchmark::DoNotOptimize(m.xiPrimary.data());
    }
    state.SetItemsProcessed(state.iterations() * kTracers * kSteps);
}
BENCHMARK(BM_ReferenceStep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlockOutput(benchmark::State& state)
{
    Setup& s = setup();
    s.reset();
    tracer::limitCellOccupancy(s.m, tracer::Group::Primary);
    tracer::rebuildCellLists(s.m, tracer::Group::Primary);
    int outputCount = 0;
    for (auto _ : state) tracer::writeBlockSolution(s.m, s.project, 20.0, outputCount);
    state.SetItemsProcessed(state.iterations() * kTracers);
}
BENCHMARK(BM_BlockOutput)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
