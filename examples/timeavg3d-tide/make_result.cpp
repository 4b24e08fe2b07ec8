// example_tide3d: writes the timeavg3d example's two calculation files
// through umbolib's host API.
//
//   example_tide3d RESULT PROJECT
//
// RESULT holds the stored solutions of a 3D solver: a straight tidal channel
// 2 km long, 200 m wide and 5 m deep (21 x 5 x 6 nodes, k from the bed up),
// whose water level follows an M2 tide of 0.5 m and whose flow is the tidal
// current of 0.6 m/s on top of a river's 0.05 m/s, with a logarithmic
// profile from the bed up; 25 solutions over one tidal cycle. The grid
// moves with the water level. Every field that timeavg3d averages is
// written. PROJECT asks for the mean over the cycle (solutions 2 to 25).

#include "timeavg3d/TimeAverage.h"

#include <umbolib/CalcFile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int NX = 21, NY = 5, NZ = 6;
constexpr double kLength = 2000.0, kWidth = 200.0, kDepth = 5.0;
constexpr double kPeriod = 44712.0, kAmplitude = 0.5, kTidal = 0.6, kRiver = 0.05;
constexpr int kSolutions = 25;

// The state of one node at one time.
struct Node {
    double x, y, z, h, eta, sigma; // sigma: height above the bed over the depth
    double ubar, u, w, uStar;      // depth mean and local along the channel, vertical; friction velocity
};

// The logarithmic profile (bed roughness 1 cm), 1 at the surface.
double profile(double sigma, double h)
{
    const double z0 = 0.01;
    return std::log(1.0 + sigma * h / z0) / std::log(1.0 + h / z0);
}

Node node(int i, int j, int k, double t)
{
    const double omega = 2.0 * M_PI / kPeriod;
    Node n{};
    n.x = kLength * i / (NX - 1);
    n.y = kWidth * j / (NY - 1);
    // The tide travels up the channel from x = 2 km, 10 minutes per km.
    const double phase = omega * (t - 600.0 * (kLength - n.x) / 1000.0);
    n.eta = kAmplitude * std::sin(phase);
    n.h = kDepth + n.eta;
    n.sigma = static_cast<double>(k) / (NZ - 1);
    n.z = -kDepth + n.sigma * n.h;
    // Flood (negative u, up the channel) while the water rises.
    const double mean = kRiver - kTidal * std::cos(phase) * (0.8 + 0.2 * std::sin(M_PI * n.y / kWidth));
    n.ubar = mean;
    n.u = mean * profile(n.sigma, n.h) * 1.1;
    n.w = -n.sigma * kAmplitude * omega * std::cos(phase);
    n.uStar = 0.4 * std::fabs(mean) / std::log(n.h / 0.01 / std::exp(1.0));
    return n;
}

// What the turbulence fields follow: the shear du/dz, the eddy viscosity
// and the turbulent kinetic energy of a node.
struct Turbulence {
    double shear, nu, k;
};

Turbulence turbulence(const Node& n)
{
    return {n.uStar / (0.4 * std::max(n.sigma * n.h, 0.05)), 0.4 * n.uStar * n.sigma * n.h * (1.0 - n.sigma),
            n.uStar * n.uStar / 0.3 * (1.0 - n.sigma)};
}

// The value of a field at a node; fields a straight channel does not have
// (obstacles, vegetation, the lateral flow) are 0.
double field(const std::string& name, const Node& n)
{
    using Law = std::function<double(const Node&, const Turbulence&)>;
    static const std::map<std::string, Law> laws = {
        {"VelocityX", [](const Node& p, const Turbulence&) { return p.u; }},
        {"VelocityZ", [](const Node& p, const Turbulence&) { return p.w; }},
        {"Dynamic_P", [](const Node& p, const Turbulence&) { return 1000.0 * 9.81 * p.eta; }},
        {"turb_k", [](const Node&, const Turbulence& t) { return t.k; }},
        {"Water Elevation", [](const Node& p, const Turbulence&) { return p.eta; }},
        {"Depth", [](const Node& p, const Turbulence&) { return p.h; }},
        {"Bed height", [](const Node&, const Turbulence&) { return -kDepth; }},
        {"Vor.lateral", [](const Node& p, const Turbulence& t) { return p.u < 0 ? -t.shear : t.shear; }},
        {"Vorticity all", [](const Node&, const Turbulence& t) { return t.shear; }},
        {"Eddy vis.", [](const Node&, const Turbulence& t) { return t.nu; }},
        {"uu", [](const Node&, const Turbulence& t) { return t.k; }},
        {"vv", [](const Node&, const Turbulence& t) { return 0.5 * t.k; }},
        {"ww", [](const Node&, const Turbulence& t) { return 0.5 * t.k; }},
        {"wu",
         [](const Node& p, const Turbulence&) { return -p.uStar * p.uStar * (1.0 - p.sigma) * (p.u < 0 ? -1 : 1); }},
        {"Bed shear", [](const Node& p, const Turbulence&) { return 1000.0 * p.uStar * p.uStar; }},
        {"Depth-ave velocity", [](const Node& p, const Turbulence&) { return p.ubar; }},
        {"Velocity_stream", [](const Node& p, const Turbulence&) { return p.u; }},
        {"Velocity_vertical", [](const Node& p, const Turbulence&) { return p.w; }},
    };
    const auto law = laws.find(name);
    return law == laws.end() ? 0.0 : law->second(n, turbulence(n));
}

void write(const std::string& resultPath, const std::string& projectPath)
{
    using umbolib::CalcFile;
    using umbolib::Scope;
    const std::size_t count = static_cast<std::size_t>(NX) * NY * NZ;
    const timeavg3d::Switches sw; // no moving bed, no sediment, no driftwood
    const auto nodes = [&](double t) {
        std::vector<Node> out;
        for (int k = 0; k < NZ; ++k)
            for (int j = 0; j < NY; ++j)
                for (int i = 0; i < NX; ++i) out.push_back(node(i, j, k, t));
        return out;
    };
    const auto coordinates = [](const std::vector<Node>& ns, std::vector<double>& x, std::vector<double>& y,
                                std::vector<double>& z) {
        for (const Node& n : ns) x.push_back(n.x), y.push_back(n.y), z.push_back(n.z);
    };
    {
        CalcFile f(resultPath, umbolib::OpenMode::Create);
        f.writeInteger(Scope::top(), "m_bed", sw.m_bed);
        f.writeInteger(Scope::top(), "i_SED", sw.i_SED);
        f.writeInteger(Scope::top(), "i_DRIFT", sw.i_DRIFT);
        std::vector<double> x, y, z;
        coordinates(nodes(0.0), x, y, z);
        f.writeStructuredGrid3d(NX, NY, NZ, x, y, z);
        for (int s = 0; s < kSolutions; ++s) {
            const double t = kPeriod * s / (kSolutions - 1);
            const std::vector<Node> ns = nodes(t);
            f.startSolution();
            f.writeSolutionTime(t);
            std::vector<double> sx, sy, sz;
            coordinates(ns, sx, sy, sz);
            f.writeSolutionCoordinates(sx.data(), sy.data(), sz.data(), count);
            for (const timeavg3d::FieldRow& row : timeavg3d::averagedFields()) {
                if (!timeavg3d::rowInUse(row, sw)) continue;
                std::vector<double> v;
                for (const Node& n : ns) v.push_back(field(row.name, n));
                f.writeSolutionValues(row.name, umbolib::Location::Node, v.data(), v.size());
            }
            // The river's discharge through the channel, plus the tidal flow.
            double q = 0.0;
            for (int j = 0; j < NY; ++j) q += field("Depth-ave velocity", ns[j]) * ns[j].h * kWidth / NY;
            f.writeBaseIterative("Q", q, false);
            f.endSolution();
        }
    }
    CalcFile p(projectPath, umbolib::OpenMode::Create);
    p.writeString(Scope::top(), "inputfile", resultPath);
    p.writeReal(Scope::top(), "stime", kPeriod / (kSolutions - 1));
    p.writeReal(Scope::top(), "etime", kPeriod);
    std::vector<double> x, y, z;
    coordinates(nodes(0.0), x, y, z);
    p.writeStructuredGrid3d(NX, NY, NZ, x, y, z);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: example_tide3d RESULT PROJECT\n");
        return 2;
    }
    try {
        write(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "example_tide3d: %s\n", e.what());
        return 1;
    }
    return 0;
}
