/*
 * Stands in for HDF5's H5Literate and H5Giterate and drops the nodes of counted outputs from the
 * listing of a zone. While an Outputs lives, its State is the current one of the thread; zoneOf
 * finds out once for each group whether it is a zone and how many outputs count, and keeps the
 * answer there. The listing then runs through listLink or listMember, which ask leaveOut about
 * each name and pass the others to the caller's callback. With no Outputs alive in the thread, or
 * for any other group, the call goes straight to the real function.
 */
#include "UnreadOutputs.h"

#include "CalcFileImpl.h"

#include <dlfcn.h>

namespace umbolib::unread {

struct Outputs::State {
    struct Zone {
        int count = 0; // outputs that the history counts; 0: nothing left out
        std::set<std::string> left;
    };
    // Callers hold pointers to a Zone while a callback may list further groups and add entries; a
    // std::map keeps those pointers valid.
    std::map<std::string, Zone> zones; // by path, each group asked about once
    State* outer = nullptr;            // of the scope around this one
};

namespace {

thread_local Outputs::State* g_state = nullptr;

// outputStep relies on the first entry being the one name that may end in "Cell".
const char* const kPrefixes[] = {"FlowSolution", "GridCoordinates", "ParticleSolution", "ParticleGroupSolution",
                                 "PolyDataSolution"};

// A text attribute of the node layer (name, label, type), or empty.
std::string textAttribute(hid_t obj, const char* name)
{
    if (H5Aexists(obj, name) <= 0) return {};
    CalcFile::Impl::Hid a(H5Aopen(obj, name, H5P_DEFAULT), H5Aclose);
    CalcFile::Impl::Hid type(a < 0 ? -1 : H5Aget_type(a), H5Tclose);
    // A variable-length string would be read as a pointer, not as text, so it counts as no text.
    if (type < 0 || H5Tget_class(type) != H5T_STRING || H5Tis_variable_str(type) > 0) return {};
    // The extra byte ends the text when the stored string fills its whole size without a
    // terminator.
    std::vector<char> text(H5Tget_size(type) + 1, '\0');
    if (H5Aread(a, type, text.data()) < 0) return {};
    return text.data();
}

// The output count of the base at path (its BaseIterativeData), or 0.
int outputCount(hid_t file, const std::string& base)
{
    const std::string data = base + "/" + kBiter + "/ data";
    // H5Lexists fails if a group on the way is missing, so the parent link is asked about first.
    if (H5Lexists(file, (base + "/" + kBiter).c_str(), H5P_DEFAULT) <= 0 ||
        H5Lexists(file, data.c_str(), H5P_DEFAULT) <= 0)
        return 0;
    CalcFile::Impl::Hid set(H5Dopen2(file, data.c_str(), H5P_DEFAULT), H5Dclose);
    CalcFile::Impl::Hid space(set < 0 ? -1 : H5Dget_space(set), H5Sclose);
    int count = 0;
    // The read goes into a single int, so a data set of any other size is refused.
    if (space < 0 || H5Sget_simple_extent_npoints(space) != 1 ||
        H5Dread(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, &count) < 0)
        return 0;
    return std::max(count, 0);
}

// What the listings of the group leave out: nothing but in a zone (a
// Zone_t right below a base) with a ZoneIterativeData.
Outputs::State::Zone* zoneOf(hid_t group)
{
    Outputs::State* state = g_state;
    if (!state) return nullptr;
    char buf[256];
    const ssize_t n = H5Iget_name(group, buf, sizeof buf);
    // H5Iget_name returns the full length even when the buffer cuts the name, so a path of 256
    // bytes or more is seen here and its group is listed whole.
    if (n <= 0 || std::size_t(n) >= sizeof buf) return nullptr;
    const std::string path(buf, std::size_t(n));
    auto it = state->zones.find(path);
    if (it == state->zones.end()) {
        Outputs::State::Zone z;
        const std::size_t slash = path.rfind('/');
        // Accepts exactly two levels: in "/Base/Zone" the last slash is also the first one after
        // the start. "/Base" and "/Base/Zone/Sol" fail, and are kept with count 0.
        if (path[0] == '/' && slash != 0 && path.find('/', 1) == slash && textAttribute(group, "label") == "Zone_t" &&
            H5Lexists(group, kZiter, H5P_DEFAULT) > 0) {
            CalcFile::Impl::Hid file(H5Iget_file_id(group), H5Fclose);
            if (file >= 0) z.count = outputCount(file, path.substr(0, slash));
        }
        it = state->zones.emplace(path, std::move(z)).first;
    }
    return it->second.count > 0 ? &it->second : nullptr;
}

bool leaveOut(Outputs::State::Zone& zone, const char* name)
{
    const std::string n = name;
    const int step = outputStep(n);
    // With a count of 3, FlowSolution000003 is left out and FlowSolution000004 still listed. Other
    // names have step 0 and stay.
    if (step < 1 || step > zone.count) return false;
    zone.left.insert(n);
    return true;
}

struct LinkListing {
    H5L_iterate_t op;
    void* data;
    Outputs::State::Zone* zone;
};

herr_t listLink(hid_t group, const char* name, const H5L_info_t* info, void* data)
{
    auto* l = static_cast<LinkListing*>(data);
    // Returning 0 lets the iteration go on past a node left out; otherwise the callback's own
    // result decides whether it stops.
    return leaveOut(*l->zone, name) ? 0 : l->op(group, name, info, l->data);
}

struct GroupListing {
    H5G_iterate_t op;
    void* data;
    Outputs::State::Zone* zone;
};

herr_t listMember(hid_t group, const char* name, void* data)
{
    auto* l = static_cast<GroupListing*>(data);
    return leaveOut(*l->zone, name) ? 0 : l->op(group, name, l->data);
}

template <typename Fn>
Fn realFunction(const char* name)
{
    // RTLD_NEXT looks only in the objects after this one; a plain lookup could find the
    // replacement itself, which would then call itself without end.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

Outputs::Outputs() : state(std::make_unique<State>())
{
    state->outer = g_state;
    g_state = state.get();
}

// Scopes must end in the reverse order of their making and in the same thread, or g_state would
// point to a State that is gone.
Outputs::~Outputs() { g_state = state->outer; }

std::map<std::string, std::set<std::string>> Outputs::leftOut() const
{
    std::map<std::string, std::set<std::string>> out;
    for (const auto& [path, zone] : state->zones)
        if (!zone.left.empty()) out[path] = zone.left;
    return out;
}

int outputStep(const std::string& name)
{
    for (const char* prefix : kPrefixes) {
        const std::size_t p = std::strlen(prefix);
        if (name.compare(0, p, prefix) != 0) continue;
        std::string digits = name.substr(p);
        // "FlowSolution000012Cell" gives the digits "000012" and so step 12.
        const bool cell = digits.size() > 4 && digits.compare(digits.size() - 4, 4, "Cell") == 0;
        if (cell) digits.resize(digits.size() - 4);
        // At most nine digits, so std::stoi can't overflow an int.
        if (digits.size() < 6 || digits.size() > 9 || (cell && p != std::strlen(kPrefixes[0])) ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        const int step = std::stoi(digits);
        // The name must be just what stepName writes for that number, so other spellings of the
        // same step don't count.
        return stepName(prefix, step) == std::string(prefix) + digits ? step : 0;
    }
    return 0;
}

} // namespace umbolib::unread

// The CGNS library lists a node's children through these two (counting them,
// then taking their handles); within an unread::Outputs both leave out the
// same nodes.
extern "C" __attribute__((visibility("default"))) herr_t
H5Literate(hid_t group, H5_index_t index, H5_iter_order_t order, hsize_t* at, H5L_iterate_t op, void* data)
{
    using Iterate = herr_t (*)(hid_t, H5_index_t, H5_iter_order_t, hsize_t*, H5L_iterate_t, void*);
    static const Iterate real = umbolib::unread::realFunction<Iterate>("H5Literate");
    auto* zone = op ? umbolib::unread::zoneOf(group) : nullptr;
    if (!zone) return real(group, index, order, at, op, data);
    // May lie on the stack, as it is used only during the call below.
    umbolib::unread::LinkListing listing{op, data, zone};
    return real(group, index, order, at, umbolib::unread::listLink, &listing);
}

extern "C" __attribute__((visibility("default"))) herr_t H5Giterate(hid_t location, const char* name, int* at,
                                                                    H5G_iterate_t op, void* data)
{
    using Iterate = herr_t (*)(hid_t, const char*, int*, H5G_iterate_t, void*);
    static const Iterate real = umbolib::unread::realFunction<Iterate>("H5Giterate");
    // zoneOf judges the handle itself, so only a listing of "." is filtered; any other name means
    // a different group.
    auto* zone = op && name && std::strcmp(name, ".") == 0 ? umbolib::unread::zoneOf(location) : nullptr;
    if (!zone) return real(location, name, at, op, data);
    umbolib::unread::GroupListing listing{op, data, zone};
    return real(location, name, at, umbolib::unread::listMember, &listing);
}
