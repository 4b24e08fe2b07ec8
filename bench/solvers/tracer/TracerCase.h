#pragma once

// A tracer model ready to move: an ni x nj grid of 1 m cells in a
// temporary folder, a uniform flow of 1 m/s along i in water 1 m deep, the
// random walk on (a_diff 1, b_diff 0.01) and room for a number of primary
// tracers, set up as the program does and without its console lines.
#include <tracer/Routines.h>
#include <umbolib/CalcFile.h>
#include <umbolib/umbolib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace tracerbench {

struct TracerCase {
    tracer::Model m;
    int flow = 0;
    int project = 0;
    std::vector<double> xi0, eta0;
    std::filesystem::path dir;

    // Tracers placed at random (fixed seed) in (0.1, 0.9) along both axes.
    TracerCase(int ni, int nj, int tracers, double ddt)
    {
        dir = std::filesystem::temp_directory_path() /
              ("tracer_bench_" + std::to_string(::getpid()) + "_" + std::to_string(ni) + "x" + std::to_string(nj));
        std::filesystem::create_directories(dir);
        const std::string flowPath = (dir / "flow.cgn").string(), projectPath = (dir / "project.cgn").string();
        writeFiles(ni, nj, tracers, flowPath, projectPath);
        int ier = 0, read = UMBO_MODE_READ, modify = UMBO_MODE_MODIFY;
        CG_UMBO_OPEN_F2C(flowPath.data(), &read, &flow, &ier, static_cast<int>(flowPath.size()));
        CG_UMBO_OPEN_F2C(projectPath.data(), &modify, &project, &ier, static_cast<int>(projectPath.size()));
        double iniVelXi = 0.0;
        // The label lines of the set-up go nowhere.
        std::fflush(stdout);
        const int saved = ::dup(1), null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        tracer::READ_TRACER_CONDITIONS(m, project, ddt);
        tracer::READ_TRACER_GRID(m, flow, project, iniVelXi, 0.5);
        tracer::INIT_CLONES_VEGE_GRAVEL(m, project);
        tracer::INIT_FLOW_INPUT(m, flow, 0);
        tracer::READ_FLOW_STEP(m, 1, flow, 1, iniVelXi, 1.0);
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        ::close(null);
        std::mt19937_64 place(7);
        std::uniform_real_distribution<double> u(0.1, 0.9);
        for (int k = 0; k < tracers; ++k) {
            xi0.push_back(u(place));
            eta0.push_back(u(place));
        }
    }
    TracerCase(const TracerCase&) = delete;
    TracerCase& operator=(const TracerCase&) = delete;
    ~TracerCase()
    {
        int ier = 0;
        CG_UMBO_CLOSE_F2C(&project, &ier);
        CG_UMBO_CLOSE_F2C(&flow, &ier);
        std::filesystem::remove_all(dir);
    }

    // Every tracer back at its first place, moving, alive, generation 1.
    void reset()
    {
        const int n = static_cast<int>(xi0.size());
        m.primary.n = n;
        for (int k = 1; k <= n; ++k) {
            m.primary.xi(k) = xi0[k - 1];
            m.primary.eta(k) = eta0[k - 1];
            m.primary.moving(k) = 1;
            m.primary.alive(k) = 1;
            m.primary.generation(k) = 1;
            m.primary.weight(k) = 1.0;
        }
    }

private:
    static void writeFiles(int ni, int nj, int tracers, const std::string& flowPath, const std::string& projectPath)
    {
        std::vector<double> x, y;
        for (int j = 0; j < nj; ++j)
            for (int i = 0; i < ni; ++i) {
                x.push_back(i);
                y.push_back(j);
            }
        umbolib::CalcFile flowFile(flowPath, umbolib::OpenMode::Create);
        flowFile.writeStructuredGrid2d(ni, nj, x, y);
        flowFile.startSolution();
        flowFile.writeSolutionTime(0.0);
        const std::vector<double> one(x.size(), 1.0), zero(x.size(), 0.0);
        flowFile.writeSolutionValues("Depth", umbolib::Location::Node, one.data(), one.size());
        flowFile.writeSolutionValues("Elevation", umbolib::Location::Node, zero.data(), zero.size());
        flowFile.writeSolutionValues("VelocityX", umbolib::Location::Node, one.data(), one.size());
        flowFile.writeSolutionValues("VelocityY", umbolib::Location::Node, zero.data(), zero.size());
        flowFile.endSolution();
        umbolib::CalcFile projectFile(projectPath, umbolib::OpenMode::Create);
        projectFile.writeStructuredGrid2d(ni, nj, x, y);
        const auto top = umbolib::Scope::top();
        projectFile.writeInteger(top, "j_spread", 1);
        projectFile.writeInteger(top, "maxTracerNumber", tracers);
        projectFile.writeInteger(top, "maxNumberInCell", 100);
        projectFile.writeInteger(top, "j_diff", 1);
        projectFile.writeReal(top, "a_diff", 1.0);
        projectFile.writeReal(top, "b_diff", 0.01);
    }
};

} // namespace tracerbench
