// The start-time rule, the restart input with its three start modes, and
// the restart output of the last step.
#include "layerflow/driver/RunFiles.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/output/Steps.h"

#include "RestartState.h"

#include <solver/Format.h>
#include <solver/RecordFile.h>

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using solver::RecordFile;
using solver::RecordItem;
using Items = std::vector<RecordItem>;

const char* const kReadError = " RESTART FILE READING ERROR . CHECK RESTART FILE .";
const char* const kWriteError = " RESTART FILE WRITING ERROR . CHECK RESTART FILE .";

[[noreturn]] void readingError(const std::string& detail) { stopWith({"", kReadError, detail}); }

// The time warning: to standard output with the shown file time, to the
// print file (when it is open) with the raw one.
[[noreturn]] void timeWarning(const GlobalConditions& gc, double shownTime, double rawTime)
{
    auto record = [&](double fileTime) {
        return std::vector<std::string>{
            "", "", "",
            "      WARNNING  ---  START TIME AT " + solver::formatFixed(gc.START_TIME, 15, 3) +
                "  SEC ,    BUT RESTART FILE TIME AT " + solver::formatFixed(fileTime, 15, 3) + " SEC"};
    };
    if (gc.printFileOn() && printFile()) {
        for (const std::string& line : record(rawTime)) printLine(line);
    }
    stopWith(record(shownTime));
}

std::int64_t bytesOf(const Items& items)
{
    std::int64_t n = 0;
    for (const RecordItem& it : items) n += static_cast<std::int64_t>(it.bytes);
    return n;
}

// Node slices of the first `classes` entries of the class dimension of a
// (node, class, other) array, for other = 1..extent(3), class fastest.
template <typename A>
void classSlices(Items& items, A& a, I32 classes)
{
    const I32 g = std::min<I32>(classes, static_cast<I32>(a.extent(2)));
    const std::size_t rows = static_cast<std::size_t>(a.extent(1)) * sizeof(double);
    for (I32 k = 1; k <= static_cast<I32>(a.extent(3)); ++k)
        for (I32 c = 1; c <= g; ++c) items.emplace_back(static_cast<void*>(&a(1, c, k)), rows);
}

// Node slices of a (node, layer, group) array in the stored order: for each
// layer, every group.
template <typename A>
void groupSlices(Items& items, A& a)
{
    const std::size_t rows = static_cast<std::size_t>(a.extent(1)) * sizeof(double);
    for (I32 k = 1; k <= static_cast<I32>(a.extent(2)); ++k)
        for (I32 g = 1; g <= static_cast<I32>(a.extent(3)); ++g)
            items.emplace_back(static_cast<void*>(&a(1, k, g)), rows);
}

// The records of the model blocks, by block, as the writing run and the
// reading run lay them out.
Items densityData(ModelArrays& m) { return {m.TEMPERATURE, m.CHLORINITY}; }

std::vector<Items> waterQualityData(ModelArrays& m, WaterQualityModel model)
{
    switch (model) {
    case WaterQualityModel::None: return {};
    case WaterQualityModel::Single: return {{m.COD}};
    case WaterQualityModel::Simple: return {{m.COD, m.TIN6, m.TON6, m.RIN6, m.RON6, m.DO6}};
    case WaterQualityModel::Detailed: break;
    }
    Items chl, zpn;
    groupSlices(chl, m.CHL10);
    groupSlices(zpn, m.ZPN10);
    return {chl, zpn, {m.RIN10, m.RPO10, m.RDO10, m.TNI10, m.TNPO10, m.TNDO10, m.DO10, m.SS10}};
}

std::vector<Items> sedimentData(ModelArrays& m, I32 ngrain)
{
    std::vector<Items> records = {{m.BED_ELEV, m.BED_CHANGE}};
    if (ngrain >= 2) {
        Items fractions, store;
        classSlices(fractions, m.BED_FRACTION, ngrain);
        const I32 g = std::min<I32>(ngrain, static_cast<I32>(m.GRAIN_STORE.extent(2)));
        for (I32 c = 1; c <= g; ++c)
            store.emplace_back(static_cast<void*>(&m.GRAIN_STORE(1, c)),
                               static_cast<std::size_t>(m.GRAIN_STORE.extent(1)) * sizeof(double));
        records.push_back(fractions);
        records.push_back({m.BED_LAYER_THICK});
        records.push_back(store);
    }
    return records;
}

std::vector<Items> suspendedData(ModelArrays& m, I32 ngrain)
{
    Items conc;
    classSlices(conc, m.SUS_CONC, ngrain);
    return {{m.SUS_BED_CHANGE}, conc};
}

// The run-state arrays of the trailing records, in their order.
#define LF_RUN_STATE(X)                                                                                                \
    X(NODE_STEP_COUNT)                                                                                                 \
    X(NODE_STEP_LIMIT)                                                                                                 \
    X(ACTIVE_LAYER)                                                                                                    \
    X(COLUMN_HEIGHT)                                                                                                   \
    X(Z_BOT)                                                                                                           \
    X(TARGET_LEVEL)                                                                                                    \
    X(SURF_RATE)                                                                                                       \
    X(LUMPED_MASS)                                                                                                     \
    X(LUMPED_AREA)                                                                                                     \
    X(LAYER_BOT_NODES)                                                                                                 \
    X(LAYER_BOT_DEPTH)                                                                                                 \
    X(LAYER_BOT_NNODE)                                                                                                 \
    X(LAYER_NELEM)                                                                                                     \
    X(ELEM_LIST)                                                                                                       \
    X(ELEM_LIST_NODES)                                                                                                 \
    X(ACTIVE_ELEM_NLAYER)                                                                                              \
    X(REF_SLOPE_X)                                                                                                     \
    X(REF_SLOPE_Y)                                                                                                     \
    X(LAYER_EDGE_COUNT)                                                                                                \
    X(LAYER_EDGE_NODE)                                                                                                 \
    X(LAYER_EDGE_END1)                                                                                                 \
    X(LAYER_EDGE_END2)                                                                                                 \
    X(LAYER_EDGE_FLAG)                                                                                                 \
    X(LAYER_EDGE_COS)                                                                                                  \
    X(LAYER_EDGE_SIN)                                                                                                  \
    X(REMAP_NLAYER)                                                                                                    \
    X(REMAP_THICK)                                                                                                     \
    X(REMAP_NODE_WORK)                                                                                                 \
    X(IFACE_FRICTION)                                                                                                  \
    X(IFACE_FRICTION_BASE)                                                                                             \
    X(BOTTOM_VOLUME)                                                                                                   \
    X(BND_AREA_PREV)                                                                                                   \
    X(BND_AREA_NEXT)                                                                                                   \
    X(COD_GAIN)                                                                                                        \
    X(RIN6_GAIN)                                                                                                       \
    X(RON6_GAIN)                                                                                                       \
    X(TIN6_GAIN)                                                                                                       \
    X(TON6_GAIN)                                                                                                       \
    X(RIN10_GAIN)                                                                                                      \
    X(RPO10_GAIN)                                                                                                      \
    X(RDO10_GAIN)                                                                                                      \
    X(TNI10_GAIN)                                                                                                      \
    X(TNPO10_GAIN)                                                                                                     \
    X(TNDO10_GAIN)                                                                                                     \
    X(SS10_GAIN)                                                                                                       \
    X(DENSITY)                                                                                                         \
    X(ELEM_GRAV_DENSITY)                                                                                               \
    X(CONT_RHS_EXTRA)                                                                                                  \
    X(LAYER_THICK)                                                                                                     \
    X(WATER_LEVEL)                                                                                                     \
    X(LEVEL_RISE)                                                                                                      \
    X(NODE_SPEED)                                                                                                      \
    X(EDDY_VISC_X)                                                                                                     \
    X(EDDY_VISC_Y)                                                                                                     \
    X(POISSON_PRESSURE)

// The arrays of the flow-state record and the water-quality fields of the
// file, which a continuation with the run state puts back at the end of the
// start-up too: the start-up's boundary calls would otherwise change them
// (the water-quality boundaries run at every start, on the fields the
// re-layering pass of the last step left, where the run in one piece ran
// them before that pass).
#define LF_FLOW_STATE(X)                                                                                               \
    X(NODE_NLAYER)                                                                                                     \
    X(U_VEL)                                                                                                           \
    X(V_VEL)                                                                                                           \
    X(W_VEL)                                                                                                           \
    X(LAYER_THICK)                                                                                                     \
    X(WET_LAYER)                                                                                                       \
    X(H_SURF)                                                                                                          \
    X(COD)                                                                                                             \
    X(TIN6)                                                                                                            \
    X(TON6)                                                                                                            \
    X(RIN6)                                                                                                            \
    X(RON6)                                                                                                            \
    X(DO6)                                                                                                             \
    X(CHL10)                                                                                                           \
    X(ZPN10)                                                                                                           \
    X(RIN10)                                                                                                           \
    X(RPO10)                                                                                                           \
    X(RDO10)                                                                                                           \
    X(TNI10)                                                                                                           \
    X(TNPO10)                                                                                                          \
    X(TNDO10)                                                                                                          \
    X(DO10)                                                                                                            \
    X(SS10)

constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kTagBytes = sizeof kRunStateTag - 1;
static_assert(sizeof kRunStateTagFirst - 1 == kTagBytes, "the tags of the run state have one length");

// The array of a run-state or flow-state name: a model array, or one of the
// program's own arrays that its run state names (an empty item when the
// name is none of them).
RecordItem stateArray(const Run& r, const std::string& name)
{
    ModelArrays& m = r.m;
#define LF_STATE_ITEM(NAME)                                                                                            \
    if (name == #NAME) return RecordItem(m.NAME);
    LF_RUN_STATE(LF_STATE_ITEM)
    LF_FLOW_STATE(LF_STATE_ITEM)
#undef LF_STATE_ITEM
    RecordItem own(static_cast<void*>(nullptr), 0);
    const std::vector<std::string>& names = r.variant.runState;
    if (r.variant.arrays.own && std::find(names.begin(), names.end(), name) != names.end()) {
        r.variant.arrays.own->forEachArray([&](const char* n, void* data, std::size_t bytes) {
            if (name == n) own = RecordItem(data, bytes);
        });
    }
    return own;
}

// A name in its 32 blank-padded bytes.
std::string paddedName(const std::string& name)
{
    std::string s = name.substr(0, kNameBytes);
    s.resize(kNameBytes, ' ');
    return s;
}

// A run-state record as the checking pass found it: the array of its name
// (none for a name this run does not keep) and its length.
struct StateRecord {
    std::string name;
    RecordItem target;
    std::int64_t length;
};

// The passes over a restart file: the checking pass, the reading pass, and
// the put-back pass at the end of a continuation's start-up, which reads the
// records of the arrays put back (the flow state, the water-quality fields
// and the run state) once more.
enum class Pass { Check, Read, PutBack };

} // namespace

// The restart file of a continuation, open from the checking pass to the
// put-back, the run-state records the checking pass found in it, and the
// arrays the reading pass took from it.
struct RestartHold {
    RecordFile file;
    std::vector<StateRecord> records;
    std::vector<const void*> taken;
    // The tie and the seal of the run state, when the file holds them.
    bool tied = false;
    RunStateTie tie;
    std::uint64_t seal = 0;
};

namespace {

// One pass over a restart file. The checking pass compares the length of
// every record with what this run expects and reads only the small records
// (time, layer count, flags) into locals; the reading pass, run only after
// the checking pass found the file sound, reads the records straight into
// the model.
class RestartPass {
public:
    RestartPass(RestartHold& hold, Pass pass) : hold_(hold), file_(hold.file), pass_(pass) {}

    // Whether this is the reading pass, which sets the time and the flags.
    bool reading() const { return pass_ == Pass::Read; }

    // The next record, into `items`, read in the reading pass, in the
    // put-back pass when `again`, and in every pass when `always`. Returns
    // false when the file ends before it and that is allowed (`endAllowed`).
    bool record(const char* what, const Items& items, bool endAllowed = false, bool always = false, bool again = true)
    {
        ++index_;
        std::int64_t length = 0;
        try {
            length = file_.nextRecordLength();
        } catch (const solver::RecordError& e) {
            readingError(" File \"" + file_.path() + "\", record " + std::to_string(index_) + " (" + what +
                         "): " + e.what() + ".");
        }
        const std::int64_t expected = bytesOf(items);
        // The run state after the records of the layout ends them like the
        // end of the file.
        if (endAllowed && length == static_cast<std::int64_t>(kTagBytes) && expected != length) return false;
        if (length < 0) {
            if (endAllowed) return false;
            readingError(" File \"" + file_.path() + "\" ends before record " + std::to_string(index_) + " (" + what +
                         "), which this run expects with " + std::to_string(expected) + " bytes.");
        }
        if (length != expected) {
            readingError(" File \"" + file_.path() + "\", record " + std::to_string(index_) + " (" + what + "): " +
                         std::to_string(length) + " bytes; this run expects " + std::to_string(expected) + " bytes.");
        }
        const bool read = always || pass_ == Pass::Read || (pass_ == Pass::PutBack && again);
        guarded(what, [&] { read ? file_.readRecord(items) : file_.skipRecord(); });
        if (read && pass_ == Pass::Read) {
            for (const RecordItem& it : items) {
                hold_.taken.push_back(it.readOnly);
                sum_.add(it.readOnly, it.bytes);
            }
        }
        return true;
    }

    // A flag record, read in every pass.
    bool flag(const char* what, I32& value) { return record(what, {value}, true, true); }

    // The run state, when the next record is its tag. The checking pass
    // compares the length of every array this run keeps with its own and
    // notes the records; the reading pass (when it `takes` the run state)
    // and the put-back pass read the records of those arrays straight into
    // them. Arrays of other names are passed over. The run state of the
    // first form (kRunStateTagFirst) is read alike: its records are those of
    // the present form that it had. Returns whether the file holds the run
    // state.
    bool runState(const Run& r, bool takes)
    {
        if (nextLength("run state") != static_cast<std::int64_t>(kTagBytes)) return false;
        char tag[kTagBytes];
        guarded("run state", [&] { file_.readRecord({RecordItem(static_cast<void*>(tag), kTagBytes)}); });
        const std::string form(tag, kTagBytes);
        if (form != kRunStateTag && form != kRunStateTagFirst) return false;
        sum_.add(tag, kTagBytes);
        if (pass_ != Pass::Check) {
            // A sealed file is summed in the reading pass also when its run
            // state is not taken.
            if (takes || (pass_ == Pass::Read && hold_.tied)) takeRunState(r, takes);
            return true;
        }
        hold_.records.clear();
        hold_.tied = false;
        for (;;) {
            const std::int64_t length = nextLength("run state");
            if (length < 0) break;
            char name[kNameBytes];
            if (length < static_cast<std::int64_t>(kNameBytes)) {
                readingError(" File \"" + file_.path() + "\", record " + std::to_string(index_) +
                             " (run state): " + std::to_string(length) + " bytes; a run-state record holds at least " +
                             std::to_string(kNameBytes) + " bytes.");
            }
            // The tie and the seal are read whole (their data are small).
            RunStateTie tie;
            std::uint64_t seal = 0;
            const std::int64_t data = length - static_cast<std::int64_t>(kNameBytes);
            Items items = {RecordItem(static_cast<void*>(name), kNameBytes)};
            if (data == static_cast<std::int64_t>(sizeof tie)) items.emplace_back(static_cast<void*>(&tie), sizeof tie);
            if (data == static_cast<std::int64_t>(sizeof seal)) items.emplace_back(seal);
            guarded("run state", [&] { file_.readRecord(items); });
            std::string key(name, kNameBytes);
            key.erase(key.find_last_not_of(' ') + 1);
            sealRecord(key, data, tie, seal);
            const RecordItem target = stateArray(r, key);
            if (target.data != nullptr && length != static_cast<std::int64_t>(kNameBytes + target.bytes))
                stateLengthError(key, length, static_cast<std::int64_t>(kNameBytes + target.bytes));
            hold_.records.push_back({std::move(key), target, length});
        }
        // A run state that begins with the tie ends with the seal: a file cut
        // between two of its records ends without it.
        if (hold_.tied && (hold_.records.empty() || hold_.records.back().name != kRunStateSealName)) {
            readingError(" File \"" + file_.path() + "\" ends before record " + std::to_string(index_) +
                         " (run state " + kRunStateSealName + "), which closes its run state.");
        }
        if (hold_.tied && takes) {
            const std::string other = tieMismatch(hold_.tie, runStateTie(r));
            if (!other.empty()) readingError(" File \"" + file_.path() + "\": its run state belongs to " + other + ".");
        }
        return true;
    }

    void layerCountMismatch(I32 fileLayers, I32 runLayers)
    {
        readingError(" File \"" + file_.path() + "\", record 2 (layer count): the file holds" + iw(fileLayers, 12) +
                     " layers; this run has" + iw(runLayers, 12) + ".");
    }

private:
    // The tie (first after the tag) and the seal (after the tie, last) as the
    // checking pass meets them: a record of either name in another place or
    // of another length stops the input.
    void sealRecord(const std::string& key, std::int64_t data, const RunStateTie& tie, std::uint64_t seal)
    {
        const bool isTie = key == kRunStateTieName, isSeal = key == kRunStateSealName;
        if (!isTie && !isSeal) {
            if (hold_.tied && !hold_.records.empty() && hold_.records.back().name == kRunStateSealName)
                misplaced(kRunStateSealName, "ends the run state");
            return;
        }
        const std::int64_t expected = isTie ? sizeof tie : sizeof seal;
        if (data != expected) stateLengthError(key, data + kNameBytes, expected + kNameBytes);
        if (isTie) {
            if (!hold_.records.empty()) misplaced(kRunStateTieName, "follows the tag");
            hold_.tied = true;
            hold_.tie = tie;
            return;
        }
        if (!hold_.tied || hold_.records.back().name == kRunStateSealName)
            misplaced(kRunStateSealName, "follows the tie once");
        hold_.seal = seal;
    }

    [[noreturn]] void misplaced(const char* key, const char* rule)
    {
        readingError(" File \"" + file_.path() + "\", record " + std::to_string(index_) + " (run state " + key +
                     "): out of place; the record " + rule + ".");
    }

    // The run-state records the checking pass noted, each of an array this
    // run keeps read straight into it when it `takes` them; a record no
    // longer as the checking pass found it stops the input.
    void takeRunState(const Run& r, bool takes)
    {
        char name[kNameBytes];
        // The reading pass of a sealed file sums every record before the
        // seal: the records of other names are read for it too.
        const bool summing = pass_ == Pass::Read && hold_.tied;
        std::vector<char> other;
        for (const StateRecord& rec : hold_.records) {
            const std::int64_t length = nextLength("run state");
            // The array as the model holds it now.
            RecordItem target = takes ? stateArray(r, rec.name) : RecordItem(static_cast<void*>(nullptr), 0);
            const std::int64_t expected =
                target.data == nullptr ? rec.length : static_cast<std::int64_t>(kNameBytes + target.bytes);
            if (length != expected) stateLengthError(rec.name, length, expected);
            const bool seal = rec.name == kRunStateSealName;
            if (target.data == nullptr && (!summing || seal)) {
                guarded("run state", [&] { file_.skipRecord(); });
                continue;
            }
            if (target.data == nullptr) {
                other.resize(static_cast<std::size_t>(length) - kNameBytes);
                target = RecordItem(static_cast<void*>(other.data()), other.size());
            }
            guarded("run state", [&] { file_.readRecord({RecordItem(static_cast<void*>(name), kNameBytes), target}); });
            if (paddedName(rec.name) != std::string(name, kNameBytes)) {
                readingError(" File \"" + file_.path() + "\", record " + std::to_string(index_) + " (run state " +
                             rec.name + "): the file changed while it was read.");
            }
            if (summing) {
                sum_.add(name, kNameBytes);
                sum_.add(target.readOnly, target.bytes);
            }
        }
        if (summing && sum_.value() != hold_.seal) {
            readingError(" File \"" + file_.path() + "\": its records do not give the sum that its record " +
                         std::to_string(index_) + " (run state " + kRunStateSealName + ") holds; the file is damaged.");
        }
    }

    [[noreturn]] void stateLengthError(const std::string& key, std::int64_t length, std::int64_t expected)
    {
        readingError(" File \"" + file_.path() + "\", record " + std::to_string(index_) + " (run state " + key + "): " +
                     std::to_string(length) + " bytes; this run expects " + std::to_string(expected) + " bytes.");
    }

    // The length of the next record (-1 at the end of the file), counted as
    // record `index_`.
    std::int64_t nextLength(const char* what)
    {
        ++index_;
        std::int64_t length = -1;
        guarded(what, [&] { length = file_.nextRecordLength(); });
        return length;
    }
    template <typename F>
    void guarded(const char* what, F f)
    {
        try {
            f();
        } catch (const solver::RecordError& e) {
            readingError(" File \"" + file_.path() + "\", record " + std::to_string(index_) + " (" + what +
                         "): " + e.what() + ".");
        }
    }

    RestartHold& hold_;
    RecordFile& file_;
    Pass pass_;
    int index_ = 0;
    RestartSum sum_; // of the records the reading pass read
};

// The records of the model blocks, in their order, each only when its model
// is on in this run. A block whose flag record is missing or differs, or
// whose first data record is missing, is skipped; the sediment part ends
// the reading instead. Of the blocks, the put-back pass reads only the
// water-quality fields again.
void modelBlocks(Run& r, RestartPass& pass)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    Constants& c = r.c;
    auto dataRecords = [&pass](const char* what, const std::vector<Items>& records, bool again = false) {
        for (std::size_t k = 0; k < records.size(); ++k) {
            if (!pass.record(what, records[k], k == 0, false, again)) return false;
        }
        return true;
    };
    if (gc.densityModel()) {
        I32 flag = 0;
        if (pass.flag("density flag", flag)) {
            if (pass.reading()) c.DEN_FLAG = flag;
            if (flag == 1) dataRecords("temperature and chlorinity", {densityData(m)});
        }
    }
    const WaterQualityModel model = gc.qualityModel();
    if (model != WaterQualityModel::None) {
        I32 flag = 0;
        if (pass.flag("water-quality flag", flag)) {
            if (pass.reading()) c.WQ_FLAG = flag;
            if (flag == modelNumber(model)) dataRecords("water quality", waterQualityData(m, model), true);
        }
    }
    if (gc.sedimentModel()) {
        I32 flag = 0;
        if (!pass.flag("sediment flag", flag)) return;
        if (pass.reading()) c.SED_FLAG = flag;
        if (flag == 1 && !dataRecords("bed", sedimentData(m, gc.NGRAIN))) return;
        if (gc.suspendedLoad()) {
            if (!pass.flag("suspended-load flag", flag)) return;
            if (pass.reading()) c.SUS_FLAG = flag;
            if (flag == 1) dataRecords("suspended load", suspendedData(m, gc.NGRAIN));
        }
    }
}

// Z_BOT of a continued run from the bed upwards through the layer
// thicknesses; an absent layer (thickness not above 0) takes the level
// below it.
void layerLevelsFromThickness(ModelArrays& m, I32 nnode, I32 nlayer)
{
    for (I32 i = 1; i <= nnode; ++i) {
        m.Z_BOT(i, nlayer) = m.BED_ELEV(i);
        for (I32 k = nlayer; k >= 2; --k)
            m.Z_BOT(i, k - 1) = m.LAYER_THICK(i, k) > 0.0 ? m.Z_BOT(i, k) + m.LAYER_THICK(i, k) : m.Z_BOT(i, k);
    }
}

// A millisecond count of a time as the time check takes it: truncated
// toward zero, 64 bits; times beyond the range of 64 bits count as none.
bool millis(double t, std::int64_t& count)
{
    if (!(std::fabs(t) < 9.0e18)) return false;
    count = static_cast<std::int64_t>(t);
    return true;
}

// The file time as the console copy of the time warning shows it: the
// millisecond count of the check times 0.001 (a single-precision constant).
double shownFileTime(double startTime, double fileTime)
{
    std::int64_t a = 0, c = 0;
    if (!millis(1000.0 * fileTime, c)) return fileTime;
    if (millis(1000.0 * startTime, a) && c < a) ++c;
    return static_cast<double>(c) * widen(0.001f);
}

// Whether a run that does not start from one layer continues the file's run
// (otherwise it is a reset start).
bool continues(const GlobalConditions& gc) { return gc.START_TIME > widen(0.0001f); }

// One pass over the file; returns whether the run starts from one layer.
// The reading pass of a continuation whose file holds the run state names
// the run-state arrays it took in the carried state.
bool restartPass(Run& r, RestartHold& hold, Pass p)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;
    RestartPass pass(hold, p);
    const bool reading = pass.reading();
    double fileTime = 0.0;
    I32 fileLayers = 0;
    pass.record("time", {fileTime}, false, true);
    pass.record("layer count", {fileLayers}, false, true);
    const bool oneLayer = gc.START_TIME == 0.0 && !gc.fixedInterfaces() && nlayer >= 2 && fileLayers == 1;
    if (oneLayer) {
        // Only the depths are taken: NNODE integers, three velocity fields
        // and the closing NNODE integers are skipped.
        const std::size_t n = static_cast<std::size_t>(nnode);
        std::unique_ptr<char[]> head(reading ? new char[n * 28] : nullptr), tail(reading ? new char[n * 4] : nullptr);
        pass.record("flow state", {RecordItem(static_cast<void*>(head.get()), n * 28), m.DEPTH_INIT,
                                   RecordItem(static_cast<void*>(tail.get()), n * 4)});
        if (reading) {
            gc.TIME = 0.0;
            INIT_LAYER_LEVELS(r.grid, m, gc, r.c);
        }
        return true;
    }
    if (fileLayers != nlayer) pass.layerCountMismatch(fileLayers, nlayer);
    // The run state may carry the triangle lists.
    std::optional<ListRebuild> rebuilt;
    if (p != Pass::Check) rebuilt.emplace(m);
    if (reading) {
        gc.TIME = fileTime;
        const bool check = gc.START_TIME != 0.0 || r.variant.timeCheckAtZero;
        if (check && !restartTimesAgree(gc.START_TIME, fileTime))
            timeWarning(gc, shownFileTime(gc.START_TIME, fileTime), fileTime);
    }
    pass.record("flow state", {m.NODE_NLAYER, m.U_VEL, m.V_VEL, m.W_VEL, m.LAYER_THICK, m.WET_LAYER});
    // The file's first layer of LAYER_THICK is the surface depth; the run
    // state, when taken, then gives the surface layer's own thickness.
    if (p != Pass::Check) {
        for (I32 i = 1; i <= nnode; ++i) m.H_SURF(i) = m.LAYER_THICK(i, 1);
    }
    modelBlocks(r, pass);
    if (reading) r.carriedState.clear();
    const bool takes = p == Pass::PutBack || continues(gc);
    if (pass.runState(r, takes) && reading && takes) {
        for (const StateRecord& rec : hold.records) {
            if (rec.target.data != nullptr) r.carriedState.emplace_back(rec.name, std::vector<char>());
        }
    }
    return false;
}

// Stops the input when a table the file gave is out of its range or
// disagrees with the others (restartStateFault).
void checkTables(const Run& r, const std::string& path, bool runState)
{
    const std::string fault = restartStateFault(r, runState);
    if (!fault.empty()) readingError(" File \"" + path + "\": " + fault + ".");
}

// The start-time rule of a run without restart input.
void startTimeRule(Run& r)
{
    GlobalConditions& gc = r.gc;
    gc.TIME = 0.0;
    if (gc.START_TIME != 0.0) timeWarning(gc, 0.0, 0.0);
}

} // namespace

bool restartTimesAgree(double startTime, double fileTime)
{
    if (fileTime == startTime) return true;
    std::int64_t a = 0, b = 0, c = 0;
    if (!millis(1000.0 * startTime, a) || !millis(1000.0 * startTime + widen(0.1f), b) ||
        !millis(1000.0 * fileTime, c)) {
        return false;
    }
    if (c < a) ++c;
    return c == b;
}

std::int64_t flowStateBytes(const Dimensions& d, std::int32_t layers)
{
    return 4 * static_cast<std::int64_t>(d.NNODE) + 36 * static_cast<std::int64_t>(d.NNODE) * layers;
}

void restartStage(Run& r)
{
    GlobalConditions& gc = r.gc;
    if (!gc.restartInputOn()) {
        startTimeRule(r);
        return;
    }
    ModelArrays& m = r.m;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;
    r.restartHold = nullptr;
    auto hold = std::make_shared<RestartHold>();
    try {
        hold->file.open(gc.IR_FILE, RecordFile::Mode::Read);
    } catch (const solver::RecordError& e) {
        readingError(std::string(" ") + e.what() + ".");
    }
    // The whole file is checked before anything of the model changes.
    restartPass(r, *hold, Pass::Check);
    hold->file.rewind();
    const bool oneLayer = restartPass(r, *hold, Pass::Read);
    if (!oneLayer) checkTables(r, gc.IR_FILE, !r.carriedState.empty());
    hold->file.rewind();
    gc.TIME = gc.START_TIME;
    if (!oneLayer && continues(gc)) {
        // Continuation: Z_BOT comes from the run state when the file holds it.
        const auto& state = r.carriedState;
        const bool levels = std::none_of(state.begin(), state.end(), [](const auto& a) { return a.first == "Z_BOT"; });
        if (levels) layerLevelsFromThickness(m, nnode, nlayer);
        if (!state.empty()) r.restartHold = hold;
        restartRunState(r, false);
        restartListing(r.d, m, gc, r.c, r.variant.planktonCod);
    } else {
        // Reset start: the file's water, at rest, with the initial fields of
        // the models.
        for (I32 k = 1; k <= nlayer; ++k) {
            for (I32 i = 1; i <= nnode; ++i) {
                m.U_VEL(i, k) = 0.0;
                m.V_VEL(i, k) = 0.0;
            }
        }
        for (I32 i = 1; i <= nnode; ++i) m.H_SURF(i) = m.LAYER_THICK(i, 1);
        restartResetModels(r);
    }
}

const std::vector<std::string>& runStateArrays()
{
#define LF_STATE_NAME(NAME) #NAME,
    static const std::vector<std::string> names = {LF_RUN_STATE(LF_STATE_NAME)};
#undef LF_STATE_NAME
    return names;
}

std::vector<std::string> runStateArrays(const Run& r)
{
    std::vector<std::string> names = runStateArrays();
    // Without the pressure option nothing reads the pressure.
    if (!r.gc.poissonPressure()) names.erase(std::remove(names.begin(), names.end(), "POISSON_PRESSURE"), names.end());
    names.insert(names.end(), r.variant.runState.begin(), r.variant.runState.end());
    return names;
}

solver::FArray<double, 2> recordedThickness(const ModelArrays& m, std::int32_t nnode)
{
    solver::FArray<double, 2> thick = m.LAYER_THICK;
    const I32 rows = std::min<I32>(nnode, static_cast<I32>(std::min(thick.extent(1), m.H_SURF.extent(1))));
    if (thick.extent(2) >= 1) {
        for (I32 i = 1; i <= rows; ++i) thick(i, 1) = m.H_SURF(i);
    }
    return thick;
}

void restartRunState(Run& r, bool last)
{
    auto& state = r.carriedState;
    if (state.empty()) return;
    ModelArrays& m = r.m;
    if (!last) {
        // The flow state and the water-quality fields: those the file gave
        // are read again at the put-back (H_SURF rebuilt from LAYER_THICK),
        // the others are kept as they are now.
        const std::vector<const void*> none;
        const std::vector<const void*>& taken = r.restartHold ? r.restartHold->taken : none;
        auto keep = [&](const char* name, const auto& a) {
            const bool fromFile = a.size() == 0 || (r.restartHold && std::string(name) == "H_SURF") ||
                                  std::find(taken.begin(), taken.end(), a.data()) != taken.end();
            const char* bytes = reinterpret_cast<const char*>(a.data());
            state.emplace_back(name, fromFile ? std::vector<char>() : std::vector<char>(bytes, bytes + a.bytes()));
        };
#define LF_FLOW_KEEP(NAME) keep(#NAME, m.NAME);
        LF_FLOW_STATE(LF_FLOW_KEEP)
#undef LF_FLOW_KEEP
        return;
    }
    for (const auto& [name, bytes] : state) {
        const RecordItem target = stateArray(r, name);
        if (!bytes.empty() && target.data != nullptr && target.bytes == bytes.size())
            std::memcpy(target.data, bytes.data(), bytes.size());
    }
    if (r.restartHold) {
        // The arrays the file gave, straight from it once more (H_SURF
        // from the flow state's first layer).
        r.restartHold->file.rewind();
        restartPass(r, *r.restartHold, Pass::PutBack);
        r.restartHold = nullptr;
        checkTables(r, r.gc.IR_FILE, true);
    }
    state = {};
}

void restartOutput(Run& r)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    const Constants& c = r.c;
    RecordFile file;
    try {
        file.open(gc.OR_FILE, RecordFile::Mode::Write);
    } catch (const solver::RecordError& e) {
        stopWith({"", kWriteError, std::string(" ") + e.what() + "."});
    }
    const solver::FArray<double, 2> thick = recordedThickness(m, r.d.NNODE);
    // Every record but the seal is summed for the seal.
    RestartSum sum;
    auto put = [&file, &sum](const Items& items) {
        for (const RecordItem& it : items) sum.add(it.readOnly, it.bytes);
        file.writeRecord(items);
    };
    try {
        put({gc.TIME});
        put({r.d.NLAYER});
        put({m.NODE_NLAYER, m.U_VEL, m.V_VEL, m.W_VEL, thick, m.WET_LAYER});
        auto block = [&put](I32 flag, const std::vector<Items>& records) {
            put({flag});
            for (const Items& items : records) put(items);
        };
        if (gc.densityModel()) block(c.DEN_FLAG, {densityData(m)});
        if (gc.waterQualityModel()) block(c.WQ_FLAG, waterQualityData(m, gc.qualityModel()));
        if (gc.sedimentModel()) {
            block(c.SED_FLAG, sedimentData(m, gc.NGRAIN));
            if (gc.suspendedLoad()) block(c.SUS_FLAG, suspendedData(m, gc.NGRAIN));
        }
        // The run state, after every record of the layout: the tag, the tie,
        // the arrays, the seal.
        put({RecordItem(static_cast<const void*>(kRunStateTag), kTagBytes)});
        const RunStateTie tie = runStateTie(r);
        const std::string tieName = paddedName(kRunStateTieName);
        put({RecordItem(static_cast<const void*>(tieName.data()), kNameBytes), RecordItem(&tie, sizeof tie)});
        for (const std::string& name : runStateArrays(r)) {
            const std::string padded = paddedName(name);
            put({RecordItem(static_cast<const void*>(padded.data()), kNameBytes), stateArray(r, name)});
        }
        const std::uint64_t seal = sum.value();
        const std::string sealName = paddedName(kRunStateSealName);
        file.writeRecord({RecordItem(static_cast<const void*>(sealName.data()), kNameBytes), seal});
        // The file takes OR_FILE's name only now, when it is complete.
        file.close();
    } catch (const solver::RecordError& e) {
        file.abandon();
        stopWith({"", kWriteError, std::string(" ") + e.what() + "."});
    }
}

} // namespace layerflow
