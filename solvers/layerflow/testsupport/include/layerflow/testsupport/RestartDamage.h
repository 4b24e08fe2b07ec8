#pragma once

// Restart files damaged as disks, copies and users damage them, given to the
// second piece of a split run of one of the three programs (the two-layer
// tidal beach, 200 steps split after 100): cut files, flipped bytes, integer
// tables of the run state out of their ranges or at odds with each other
// (in sealed files and in files written before the seal), a file of the same
// mesh with its triangles numbered otherwise, of another program and of
// another layer count. Each must end in a refusal with the reading message
// naming the file, or continue exactly as the unbroken file does (which
// continues the run in one piece); never a signal, never status 0 with
// another state. Test executables that include this link the driver
// (RestartSum gives the seal).
#include "layerflow/driver/RunFiles.h"
#include "layerflow/testsupport/SplitRunCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lftest {

// The records of a restart file (frames of 4 bytes before and after the
// data; the files of these tests have no subrecords).
struct RestartRecords {
    struct Record {
        std::size_t data = 0; // offset of the data
        std::size_t bytes = 0;
    };
    std::vector<Record> records;

    explicit RestartRecords(const std::string& file)
    {
        for (std::size_t at = 0; at + 4 <= file.size();) {
            std::int32_t length = 0;
            std::memcpy(&length, &file[at], 4);
            records.push_back({at + 4, static_cast<std::size_t>(length)});
            at += 8 + static_cast<std::size_t>(length);
        }
    }
    // The record of a run-state name (its data begin with the name).
    const Record& named(const std::string& file, const std::string& name) const
    {
        std::string padded = name;
        padded.resize(32, ' ');
        for (const Record& r : records)
            if (r.bytes >= 32 && file.compare(r.data, 32, padded) == 0) return r;
        throw std::runtime_error("no record " + name);
    }
};

// The offset of element `index` (0-based, column-major) of the 4-byte
// integer array of a run-state record, or of the flow state's NODE_NLAYER
// (name "NODE_NLAYER", record 3) and WET_LAYER (after NODE_NLAYER and
// four real tables of nodes x layers).
inline std::size_t intOffset(const std::string& file, const std::string& name, std::size_t index, int nnode, int nlayer)
{
    const RestartRecords recs(file);
    if (name == "NODE_NLAYER") return recs.records.at(2).data + 4 * index;
    if (name == "WET_LAYER")
        return recs.records.at(2).data + 4 * std::size_t(nnode) + 32 * std::size_t(nnode) * nlayer + 4 * index;
    return recs.named(file, name).data + 32 + 4 * index;
}
inline std::int32_t getInt(const std::string& file, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, &file[at], 4);
    return v;
}
inline void setInt(std::string& file, std::size_t at, std::int32_t v) { std::memcpy(&file[at], &v, 4); }

// The file with its seal summed again over what it now holds.
inline std::string resealed(std::string file)
{
    const RestartRecords recs(file);
    layerflow::RestartSum sum;
    for (std::size_t k = 0; k + 1 < recs.records.size(); ++k)
        sum.add(&file[recs.records[k].data], recs.records[k].bytes);
    const std::uint64_t seal = sum.value();
    const RestartRecords::Record& last = recs.named(file, layerflow::kRunStateSealName);
    std::memcpy(&file[last.data + 32], &seal, 8);
    return file;
}

// The file as the present form wrote it before the tie and the seal.
inline std::string unsealed(const std::string& file)
{
    const RestartRecords recs(file);
    std::string out;
    for (const RestartRecords::Record& r : recs.records) {
        const std::string name = r.bytes >= 32 ? file.substr(r.data, 32) : std::string();
        if (name.rfind(layerflow::kRunStateTieName, 0) == 0 || name.rfind(layerflow::kRunStateSealName, 0) == 0)
            continue;
        out += file.substr(r.data - 4, r.bytes + 8);
    }
    return out;
}

// What a damaged file must give.
enum class Expect { Refusal, SameRun };

// The files the damage starts from, and the counts of the run.
struct DamageSources {
    std::string good;       // the unbroken file
    std::string renumbered; // the same run on the mesh with its triangles numbered backwards
    std::string otherProgram;
    std::string otherLayers; // the one-layer beach
    int nnode = 0, nelem = 0, nlayer = 0;
};

struct DamageCase {
    std::string name;
    std::function<std::string(const DamageSources&)> make;
    Expect expect;
};

// Element `index` of an integer table of the file set to `value` (a
// function of the entry and the sources), the file sealed again or
// written as before the seal.
enum class Seal { Kept, Resealed, Removed };
inline std::function<std::string(const DamageSources&)>
setEntry(const std::string& name, std::size_t index,
         std::function<std::int32_t(std::int32_t, const DamageSources&)> value, Seal seal)
{
    return [=](const DamageSources& s) {
        std::string f = seal == Seal::Removed ? unsealed(s.good) : s.good;
        const std::size_t at = intOffset(f, name, index, s.nnode, s.nlayer);
        setInt(f, at, value(getInt(f, at), s));
        return seal == Seal::Resealed ? resealed(f) : f;
    };
}
inline std::function<std::int32_t(std::int32_t, const DamageSources&)> to(std::int32_t v)
{
    return [v](std::int32_t, const DamageSources&) { return v; };
}

// The table of damaged files every program is given.
inline std::vector<DamageCase> restartDamageCases()
{
    auto records = [](const std::string& f) { return RestartRecords(f).records; };
    const int large = 1000000;
    using S = DamageSources;
    std::vector<DamageCase> cases = {
        {"Unbroken", [](const S& s) { return s.good; }, Expect::SameRun},
        {"WrittenBeforeTheSeal", [](const S& s) { return unsealed(s.good); }, Expect::SameRun},
        {"CutInsideARecord", [](const S& s) { return s.good.substr(0, s.good.size() - 200); }, Expect::Refusal},
        {"CutBeforeTheSeal", [records](const S& s) { return s.good.substr(0, records(s.good).back().data - 4); },
         Expect::Refusal},
        {"CutAfterTheTriangleList",
         [](const S& s) {
             const RestartRecords recs(s.good);
             const RestartRecords::Record& r = recs.named(s.good, "ACTIVE_ELEM_NLAYER");
             return s.good.substr(0, r.data + r.bytes + 4);
         },
         Expect::Refusal},
        {"FlippedByteOfAFrame",
         [records](const S& s) {
             std::string f = s.good;
             f[records(f)[10].data - 4 + 1] ^= 0x01;
             return f;
         },
         Expect::Refusal},
        {"FlippedByteOfTheFlowState",
         [](const S& s) {
             std::string f = s.good;
             const std::size_t at = RestartRecords(f).records.at(2).data + 4 * std::size_t(s.nnode) + 8 * 7 + 3;
             f[at] ^= 0x04;
             return f;
         },
         Expect::Refusal},
        {"FlippedByteOfTheLevels",
         [](const S& s) {
             std::string f = s.good;
             f[RestartRecords(f).named(f, "WATER_LEVEL").data + 32 + 8 * 20 + 6] ^= 0x10;
             return f;
         },
         Expect::Refusal},
        {"EdgeNodeOutOfRange", setEntry("LAYER_EDGE_NODE", 0, to(large), Seal::Kept), Expect::Refusal},
        {"EdgeCountOutOfRangeResealed", setEntry("LAYER_EDGE_COUNT", 0, to(large), Seal::Resealed), Expect::Refusal},
        {"RenumberedMesh", [](const S& s) { return s.renumbered; }, Expect::Refusal},
        {"RenumberedMeshBeforeTheSeal", [](const S& s) { return unsealed(s.renumbered); }, Expect::Refusal},
        {"OtherProgram", [](const S& s) { return s.otherProgram; }, Expect::Refusal},
        {"OtherLayerCount", [](const S& s) { return s.otherLayers; }, Expect::Refusal},
    };
    // Every integer table of the run state (and of the flow state), in
    // files written before the seal: a value out of range, and lists at odds
    // with their counts or with each other.
    struct Entry {
        const char* name;
        std::size_t index;
        std::function<std::int32_t(std::int32_t, const S&)> value;
    };
    const std::vector<Entry> entries = {
        {"NODE_NLAYER", 0, [](std::int32_t, const S& s) { return s.nlayer + 1; }},
        {"WET_LAYER", 0, to(2)},
        {"NODE_STEP_COUNT", 3, to(-large)},
        {"NODE_STEP_LIMIT", 3, to(-1)},
        {"ACTIVE_LAYER", 5, to(7)},
        {"REMAP_NLAYER", 0, to(large)},
        {"LAYER_BOT_NNODE", 0, [](std::int32_t, const S& s) { return s.nnode + 1; }},
        {"LAYER_BOT_NODES", 0, to(large)},
        {"LAYER_BOT_NODES", 1, to(1)},
        {"LAYER_NELEM", 0, [](std::int32_t, const S& s) { return s.nelem + 1; }},
        {"LAYER_NELEM", 1, [](std::int32_t v, const S&) { return v + large; }},
        {"LAYER_NELEM", 1, [](std::int32_t v, const S&) { return v - 1; }},
        {"ELEM_LIST", 0, to(large)},
        {"ELEM_LIST", 0, to(0)},
        {"ELEM_LIST", 1, [](std::int32_t v, const S&) { return v == 1 ? 2 : 1; }},
        {"ELEM_LIST_NODES", 4, to(large)},
        {"ELEM_LIST_NODES", 4, [](std::int32_t v, const S&) { return v == 1 ? 2 : v - 1; }},
        {"ACTIVE_ELEM_NLAYER", 0, [](std::int32_t, const S& s) { return s.nlayer + 1; }},
        {"ACTIVE_ELEM_NLAYER", 0, to(0)},
        {"LAYER_EDGE_COUNT", 0, to(large)},
        {"LAYER_EDGE_COUNT", 0, [](std::int32_t v, const S&) { return v + 1; }},
        {"LAYER_EDGE_COUNT", 0, to(-1)},
        {"LAYER_EDGE_NODE", 0, to(large)},
        {"LAYER_EDGE_NODE", 1, [](std::int32_t, const S&) { return 0; }},
        {"LAYER_EDGE_END1", 0, to(-large)},
        {"LAYER_EDGE_END2", 0, to(large)},
        {"LAYER_EDGE_FLAG", 0, to(3)},
    };
    for (const Entry& e : entries) {
        const std::string name =
            std::string(e.name) + "(" + std::to_string(e.index) + ") #" + std::to_string(cases.size());
        cases.push_back({name, setEntry(e.name, e.index, e.value, Seal::Removed), Expect::Refusal});
    }
    return cases;
}

// The runs of one program (program_) on the table; `other` is the program
// whose restart file the case "OtherProgram" takes.
class RestartDamageTest : public RunFilesTest {
protected:
    void expectRefusalOrSameRun(const std::string& other)
    {
        const FlowCase beach = tidalBeach(2);
        auto piece = [&](FlowCase c, bool first, const std::string& rst) {
            c.firstOutput = 200.0;
            c.outputInterval = 100.0;
            c.end = first ? 100.0 : 200.0;
            if (first) return with(c, restartOutput(rst));
            c.start = 100.0;
            return with(c, restartInput(rst));
        };
        FlowCase renumbered = beach;
        const std::size_t nt = beach.mesh.triangles.size() / 3;
        for (std::size_t t = 0; t < nt; ++t)
            for (std::size_t j = 0; j < 3; ++j)
                renumbered.mesh.triangles[3 * t + j] = beach.mesh.triangles[3 * (nt - 1 - t) + j];
        FlowCase whole = beach;
        whole.end = 200.0;
        whole.firstOutput = 200.0;
        whole.outputInterval = 100.0;
        const Solution unbroken = lastSolution(runOk(whole, "whole.cgn"));
        runOk(piece(beach, true, "good.rst"), "good.cgn");
        runOk(piece(renumbered, true, "renumbered.rst"), "renumbered.cgn");
        runOk(piece(tidalBeach(1), true, "one-layer.rst"), "one-layer.cgn");
        const std::string mine = program_;
        program_ = other;
        runOk(piece(beach, true, "other.rst"), "other.cgn");
        program_ = mine;
        ASSERT_FALSE(HasFailure());

        DamageSources s{readText(dir_ / "good.rst"),
                        readText(dir_ / "renumbered.rst"),
                        readText(dir_ / "other.rst"),
                        readText(dir_ / "one-layer.rst"),
                        beach.mesh.nnode(),
                        int(nt),
                        2};
        for (const DamageCase& c : restartDamageCases()) {
            SCOPED_TRACE(c.name);
            writeText(dir_ / "damaged.rst", c.make(s));
            const RunResult r = runFlow(piece(beach, false, "damaged.rst"), "second.cgn");
            if (c.expect == Expect::SameRun) {
                EXPECT_EQ(r.status, 0) << r.output.substr(0, 3000);
                if (r.status == 0) expectSameSolution(lastSolution(path("second.cgn")), unbroken);
                continue;
            }
            EXPECT_EQ(r.status, 2) << r.output.substr(0, 3000);
            const std::size_t at = r.output.find("\n" + kReadError + "\n");
            if (at == std::string::npos) {
                ADD_FAILURE() << "no reading message:\n" << r.output.substr(0, 3000);
                continue;
            }
            const std::string detail = r.output.substr(at + kReadError.size() + 2);
            EXPECT_NE(detail.find("damaged.rst"), std::string::npos) << detail;
            EXPECT_EQ(solutionCount(path("second.cgn")), 0);
        }
    }
};

} // namespace lftest
