/*
 * Stores calculation conditions and boundary node groups in the CGNS tree and reads them back. A
 * scope is first turned into a node path, an item is found or made as user data below it, and its
 * values lie in arrays there. Condition writers get their node from newItem, which demands a
 * writable file; readers look it up with itemPath and report a missing item as false. Boundary
 * groups have to be written before the conditions scoped to them, because a boundary scope is not
 * created on demand.
 */
#include "CalcFileImpl.h"

namespace umbolib {

// Maps a scope to the path of the node that holds its items. With create set, missing parents of
// the top scope and of groups are made on the way. Without it, the path returned for these two is
// not checked to exist; the caller finds out when it looks for the item below.
std::string CalcFile::Impl::scopePath(const Scope& s, bool create)
{
    if (s.kind == Scope::Kind::Bc) {
        std::string zp = zonePath();
        std::string bc = bcNodeName(s.type, s.index);
        // The node must exist even when create is set, since it carries a point list that only
        // writeBcNodes supplies.
        if (!go(zp + "/ZoneBC/" + bc)) throw Error("no boundary condition " + s.type + " " + std::to_string(s.index));
        return zp + "/ZoneBC/" + bc;
    }
    int b = condBase(create);
    if (!b) throw Error("the calculation file has no conditions");
    std::string root = "/" + baseName(b);
    if (s.kind == Scope::Kind::Top) {
        if (create) return ensureUserData(root, kConditions);
        return root + "/" + kConditions;
    }
    if (s.index < 1) throw Error("group index must be 1 or more");
    std::string groups = create ? ensureUserData(root, kComplex) : root + "/" + kComplex;
    std::string typePath;
    if (create) {
        typePath = ensureUserData(groups, s.type);
    } else {
        auto c = findChild(groups, s.type, ChildKind::UserData);
        if (!c) throw Error("no group " + s.type);
        // The path takes the name the node has in the file, as findChild reports it, rather than
        // the type asked for.
        typePath = groups + "/" + c->node;
    }
    std::string g = "Group" + std::to_string(s.index);
    if (create) {
        // Groups are numbered without gaps.
        int count = int(children(typePath, ChildKind::UserData).size());
        // With 2 groups present, index 1 or 2 reuses a group, 3 adds one and 4 throws.
        // complexCount depends on this, as it takes the number of children for the number of
        // groups.
        if (s.index > count + 1)
            throw Error("group " + std::to_string(s.index) + " of " + s.type + " written before group " +
                        std::to_string(count + 1));
        return ensureUserData(typePath, g);
    }
    return typePath + "/" + g;
}

// Turns every Error of scopePath, such as a group index below 1 or an absent boundary, into an
// empty result, so that readers treat a missing scope like a missing item.
std::optional<std::string> CalcFile::Impl::itemPath(const Scope& s, const std::string& item)
{
    try {
        std::string p = scopePath(s, false);
        auto c = findChild(p, item, ChildKind::UserData);
        if (!c) return std::nullopt;
        return p + "/" + c->node;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::string CalcFile::Impl::newItem(const Scope& s, const std::string& item)
{
    // Checked before scopePath runs with create set, so that a refused write leaves no new parent
    // nodes behind.
    requireWritable();
    return freshUserData(scopePath(s, true), item);
}

std::string CalcFile::Impl::bcNodeName(const std::string& type, int index)
{
    // The joined name is what gets checked, so the digits of the index count towards its length.
    // bcCount takes the same form apart again: "Inflow" and 3 give "Inflow_3".
    std::string n = type + "_" + std::to_string(index);
    if (!validNodeName(n)) throw Error("boundary type name too long or invalid: " + type);
    return n;
}

// ---- conditions ----

void CalcFile::writeInteger(const Scope& scope, const std::string& item, int value)
{
    std::string p = d->newItem(scope, item);
    d->writeInts(p, kValue, &value, 1);
}

void CalcFile::writeReal(const Scope& scope, const std::string& item, double value)
{
    std::string p = d->newItem(scope, item);
    d->writeDoubles(p, kValue, &value, 1);
}

void CalcFile::writeString(const Scope& scope, const std::string& item, const std::string& value)
{
    std::string p = d->newItem(scope, item);
    // Empty text is stored as one blank: CGNS has no zero-length arrays.
    std::string v = value.empty() ? std::string(" ") : value;
    // The length is that of the text alone; no terminating null is stored.
    cgsize_t dim = cgsize_t(v.size());
    d->writeArray(p, kValue, CGNS_ENUMV(Character), 1, &dim, v.data());
}

void CalcFile::writeFunctional(const Scope& scope, const std::string& item, const Columns& columns)
{
    // The shape is checked in full before newItem touches the file, so a refused series changes
    // nothing there.
    if (columns.empty()) throw Error("series " + item + " has no column");
    std::size_t rows = columns.front().second.size();
    if (rows == 0) throw Error("series " + item + " has no row");
    for (auto& c : columns)
        if (c.second.size() != rows) throw Error("columns of series " + item + " differ in length");
    std::string p = d->newItem(scope, item);
    // Each column becomes an array under its own name, by which readFunctionalColumn asks for it.
    for (auto& c : columns) d->writeDoubles(p, c.first, c.second.data(), rows);
}

bool CalcFile::readInteger(const Scope& scope, const std::string& item, int& value)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    std::vector<int> v;
    // Anything but exactly one value counts as not found, and the caller's variable keeps its
    // content.
    if (!p || !d->readInts(*p, kValue, v) || v.size() != 1) return false;
    value = v[0];
    return true;
}

bool CalcFile::readReal(const Scope& scope, const std::string& item, double& value)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    std::vector<double> v;
    if (!p || !d->readDoubles(*p, kValue, v) || v.size() != 1) return false;
    value = v[0];
    return true;
}

bool CalcFile::readString(const Scope& scope, const std::string& item, std::string& value)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    if (!p) return false;
    auto info = d->arrayInfo(*p, kValue);
    // cg_array_read works at the library's current position, so go has to move to the item first.
    if (!info || info->type != CGNS_ENUMV(Character) || !d->go(*p)) return false;
    std::string buf(info->size, ' ');
    if (cg_array_read(info->index, &buf[0]) != CG_OK) return false;
    // Cuts trailing blanks and nulls, so the single blank stored for empty text reads back as
    // empty, and "ab  " comes back as "ab". The explicit length 2 keeps the null in the search
    // set; without it the string would end before it.
    auto end = buf.find_last_not_of(std::string(" \0", 2));
    value = end == std::string::npos ? std::string() : buf.substr(0, end + 1);
    return true;
}

bool CalcFile::readFunctionalSize(const Scope& scope, const std::string& item, int& rows)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    if (!p) return false;
    auto cols = d->children(*p, ChildKind::Array);
    if (cols.empty()) return false;
    // The first column speaks for all of them, since writeFunctional accepts only columns of equal
    // length.
    auto info = d->arrayInfo(*p, cols.front().full);
    if (!info) return false;
    rows = int(info->size);
    return true;
}

bool CalcFile::readFunctionalColumn(const Scope& scope, const std::string& item, const std::string& column,
                                    std::vector<double>& values)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    return p && d->readDoubles(*p, column, values);
}

bool CalcFile::complexCount(const std::string& type, int& count)
{
    d->requireOpen();
    int b = d->condBase(false);
    if (!b) return false;
    std::string groups = "/" + d->baseName(b) + "/" + kComplex;
    auto c = d->findChild(groups, type, ChildKind::UserData);
    if (!c) return false;
    count = int(d->children(groups + "/" + c->node, ChildKind::UserData).size());
    return true;
}

// ---- boundary conditions ----

void CalcFile::writeBcNodes(const std::string& type, int index, const std::vector<int>& nodes)
{
    d->requireWritable();
    // An index up to the present count replaces a group and the next one appends: with 2 groups, 3
    // is accepted and 4 refused.
    if (index < 1 || index > bcCount(type) + 1)
        throw Error("boundary group " + std::to_string(index) + " of " + type + " out of order");
    if (nodes.empty()) throw Error("boundary group " + std::to_string(index) + " of " + type + " has no node");
    GridInfo g = d->gridInfo();
    if (g.type == GridType::None) throw Error("boundary conditions need a grid");
    std::vector<cgsize_t> pnts;
    // The number of indices CGNS needs per point: one node number in an unstructured zone,
    // otherwise one index per direction.
    int idim = g.type == GridType::Unstructured2D ? 1 : (g.type == GridType::Structured2D ? 2 : 3);
    for (int n : nodes) {
        if (n < 1 || n > g.nodeCount) throw Error("boundary node " + std::to_string(n) + " outside the grid");
        if (idim == 1) {
            pnts.push_back(n);
        } else {
            // Node numbers count from 1 with i running fastest, then j, then k. With ni 4 and nj
            // 3, node 18 gives k = 17 and the point (2, 2, 2).
            int k = n - 1;
            pnts.push_back(k % g.ni + 1);
            pnts.push_back((k / g.ni) % g.nj + 1);
            if (idim == 3) pnts.push_back(k / (g.ni * g.nj) + 1);
        }
    }
    int b = d->gridBase();
    std::string name = Impl::bcNodeName(type, index);
    std::string zbc = d->zonePath() + "/ZoneBC";
    if (d->go(zbc + "/" + name)) {
        // Deletion acts on a child of the current position, so the position goes back from the
        // group to ZoneBC. Conditions stored below the old group go with it and have to be written
        // after its nodes.
        d->goOrThrow(zbc);
        check(cg_delete_node(name.c_str()), "replace boundary " + name);
    }
    int bc = 0;
    check(cg_boco_write(d->fn, b, 1, name.c_str(), CGNS_ENUMV(BCTypeUserDefined), CGNS_ENUMV(PointList),
                        cgsize_t(nodes.size()), pnts.data(), &bc),
          "boundary " + name);
}

bool CalcFile::readBcNodes(const std::string& type, int index, std::vector<int>& nodes)
{
    d->requireOpen();
    int b = d->gridBase();
    if (!b || index < 1) return false;
    GridInfo g = d->gridInfo();
    int n = 0;
    if (cg_nbocos(d->fn, b, 1, &n) != CG_OK) return false;
    std::string want;
    try {
        want = Impl::bcNodeName(type, index);
    } catch (const Error&) {
        return false;
    }
    for (int bc = 1; bc <= n; ++bc) {
        // CGNS node names have at most 32 characters, plus the terminating null.
        char name[33];
        CGNS_ENUMT(BCType_t) bct;
        CGNS_ENUMT(PointSetType_t) pst;
        cgsize_t npnts = 0, normalListSize = 0;
        int normalIndex[3];
        CGNS_ENUMT(DataType_t) ndt;
        int ndataset = 0;
        if (cg_boco_info(d->fn, b, 1, bc, name, &bct, &pst, &npnts, normalIndex, &normalListSize, &ndt, &ndataset) !=
                CG_OK ||
            want != name)
            continue;
        if (pst != CGNS_ENUMV(PointList)) return false;
        int idim = g.type == GridType::Unstructured2D ? 1 : (g.type == GridType::Structured2D ? 2 : 3);
        // The point count does not include the index dimension: 10 points of a 3D zone fill 30
        // entries.
        std::vector<cgsize_t> pnts(std::size_t(npnts) * std::size_t(idim));
        if (cg_boco_read(d->fn, b, 1, bc, pnts.data(), nullptr) != CG_OK) return false;
        std::vector<int> out;
        for (cgsize_t i = 0; i < npnts; ++i) {
            const cgsize_t* p = &pnts[std::size_t(i) * std::size_t(idim)];
            if (idim == 1)
                out.push_back(int(p[0]));
            else if (idim == 2)
                out.push_back(int((p[1] - 1) * g.ni + p[0]));
            else
                out.push_back(int(((p[2] - 1) * g.nj + (p[1] - 1)) * g.ni + p[0]));
        }
        // Handed over only once complete, so a failed read leaves the caller's nodes as they were.
        nodes.swap(out);
        return true;
    }
    return false;
}

int CalcFile::bcCount(const std::string& type)
{
    d->requireOpen();
    int b = d->gridBase();
    int n = 0;
    if (!b || cg_nbocos(d->fn, b, 1, &n) != CG_OK) return 0;
    // Indices are collected first because the groups may come in any order in the file. Indices 1,
    // 2 and 4 give a count of 2.
    std::map<int, bool> seen;
    std::string prefix = type + "_";
    for (int bc = 1; bc <= n; ++bc) {
        char name[33];
        CGNS_ENUMT(BCType_t) bct;
        CGNS_ENUMT(PointSetType_t) pst;
        cgsize_t npnts, nls;
        int ni[3], nds;
        CGNS_ENUMT(DataType_t) ndt;
        if (cg_boco_info(d->fn, b, 1, bc, name, &bct, &pst, &npnts, ni, &nls, &ndt, &nds) != CG_OK) continue;
        std::string s = name;
        if (s.compare(0, prefix.size(), prefix) != 0) continue;
        std::string num = s.substr(prefix.size());
        // Only digits may follow the prefix. For type "Wall", "Wall_2" counts, while "Wall_in_1"
        // belongs to type "Wall_in".
        if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos) continue;
        seen[std::atoi(num.c_str())] = true;
    }
    // Groups count from 1 without gaps.
    int count = 0;
    while (seen.count(count + 1)) ++count;
    return count;
}

} // namespace umbolib
