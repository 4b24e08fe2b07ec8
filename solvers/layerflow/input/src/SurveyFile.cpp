// Reading of the survey cross-section files and of the survey step of the
// hydraulic-conditions reader.

#include "layerflow/core/Messages.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/input/SurveySections.h"

#include <layerflow/mesh/Geometry.h>

#include <solver/Format.h>
#include <solver/ListReader.h>
#include <solver/Stop.h>
#include <solver/TextFile.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

namespace layerflow {

namespace {

// The location loop ends after this many rows even when no '#' line has come; the line that
// follows is then taken as the first section header.
constexpr int kMaxLocationRows = 9999;
constexpr std::size_t kLineLength = 256;
constexpr std::size_t kHeaderColumns = 255;
// A longer number is parsed from its first 19 characters, so the rest of it has no effect on the
// value.
constexpr std::size_t kWordLength = 19;

[[noreturn]] void notFound() { stopWith({"", "", "", " SURVEY FILE 10 DOSE NOT FIND ", "", "     GOOD LUCK  !!"}); }

[[noreturn]] void readError(const std::string& path, const std::string& what)
{
    stopWith({" SURVEY FILE READ ERROR: " + path, " " + what});
}

// Words of a section header: runs of non-blank characters in columns
// 1 to 255, each cut to its first 19 characters.
std::vector<std::string> headerWords(const std::string& line)
{
    std::vector<std::string> words;
    // Cutting the line first means that a word reaching past column 255 is shortened there.
    const std::string s = line.substr(0, std::min(line.size(), kHeaderColumns));
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ') ++i;
        // Trailing blanks leave an empty run at the end of the line, which must not become a word
        // because the caller tells header forms apart by the word count.
        if (i > start) words.push_back(s.substr(start, std::min(i - start, kWordLength)));
    }
    return words;
}

// T is double or a 32-bit integer type. Integers are parsed in 64 bits and range-checked, so a
// value such as 3000000000 is reported instead of wrapping in the cast.
template <typename T>
T headerValue(const std::string& word, const std::string& path, std::size_t line)
{
    if constexpr (std::is_same_v<T, double>) {
        double v = 0.0;
        if (solver::parseReal(word, v)) return v;
    } else {
        std::int64_t v = 0;
        if (solver::parseInteger(word, v) && v >= INT32_MIN && v <= INT32_MAX) return static_cast<T>(v);
    }
    readError(path, "line " + std::to_string(line) + ": bad value \"" + word + "\" in a section header");
}

} // namespace

// Expects a title line, location rows closed by a '#' line, and then a header with its points for
// each location row, in the same order. The k-th header therefore completes the section begun by
// the k-th row. Read failures end in readError, while a reader that can't be constructed ends in
// notFound.
std::vector<SurveySection> readSurveyFile(const std::string& path)
{
    solver::ListReader* reader = nullptr;
    // Declared outside the try block so that the reader outlives it and serves the rest of the
    // function.
    std::unique_ptr<solver::ListReader> owner;
    try {
        owner = std::make_unique<solver::ListReader>(path);
        reader = owner.get();
    } catch (const solver::InputError&) {
        notFound();
    }
    static const solver::Layout kSectionLine("('Crosssection : ',F10.3,'  k')");
    std::vector<SurveySection> sections;
    try {
        reader->rewind();
        reader->readLine(); // title
        // Shorter paths are echoed at a fixed width of 256 characters; a longer path is kept
        // whole.
        std::string padded = path;
        if (padded.size() < kLineLength) padded.resize(kLineLength, ' ');
        solver::console().writeBytes("\n");
        solver::console().writeFree({padded});

        while (static_cast<int>(sections.size()) < kMaxLocationRows) {
            // The row is first looked at as text to find the '#', then the reader steps back so
            // that the same row can be read as numbers. An empty line is no terminator and goes on
            // to the numeric read.
            const std::string line = reader->readLine(kLineLength);
            if (!line.empty() && line[0] == '#') break;
            reader->backspace();
            SurveySection sec;
            reader->read(sec.first, sec.x1, sec.y1, sec.x2, sec.y2);
            sections.push_back(std::move(sec));
        }

        for (std::size_t k = 0; k < sections.size(); ++k) {
            SurveySection& sec = sections[k];
            const std::string header = reader->readLine();
            // Taken before the points are read, so that messages about the header give its own
            // position.
            const std::size_t at = reader->lineNumber();
            const std::vector<std::string> words = headerWords(header);
            // With any other number of words the section keeps the label, point count and marks it
            // was constructed with.
            if (words.size() == 2 || words.size() == 6) {
                sec.label = headerValue<double>(words[0], path, at);
                sec.npt = headerValue<std::int32_t>(words[1], path, at);
                // The short form makes the whole profile the middle part: 12 points give the marks
                // 1, 1, 12, 12, and both side parts have no width.
                if (words.size() == 2) {
                    sec.mark1 = sec.mark2 = 1;
                    sec.mark3 = sec.mark4 = sec.npt;
                } else {
                    sec.mark1 = headerValue<std::int32_t>(words[2], path, at);
                    sec.mark2 = headerValue<std::int32_t>(words[3], path, at);
                    sec.mark3 = headerValue<std::int32_t>(words[4], path, at);
                    sec.mark4 = headerValue<std::int32_t>(words[5], path, at);
                }
            }
            if (sec.npt < 0) {
                readError(path, "line " + std::to_string(at) + ": section " + std::to_string(k + 1) +
                                    " has a negative number of points");
            }
            // A section without points still occupies one line after its header; skipping it keeps
            // the next header in step.
            if (sec.npt == 0) {
                reader->readLine();
            } else {
                sec.dist.assign(static_cast<std::size_t>(sec.npt), 0.0);
                sec.elev.assign(static_cast<std::size_t>(sec.npt), 0.0);
                // The items alternate distance and elevation, so 3 points give six items filled in
                // the order d1, e1, d2, e2, d3, e3. Both vectors already have their final size,
                // because resizing them before the read would move the elements that the items
                // were made from.
                std::vector<solver::ListItem> items;
                items.reserve(2 * sec.dist.size());
                for (std::size_t j = 0; j < sec.dist.size(); ++j) {
                    items.emplace_back(sec.dist[j]);
                    items.emplace_back(sec.elev[j]);
                }
                reader->read(items);
            }
            solver::console().write(kSectionLine, {sec.label});
        }
    } catch (const solver::InputError& e) {
        readError(path, e.what());
    }
    return sections;
}

// Extents are raised to at least 1, so empty input still gives usable tables. The set count
// restarts at 0 and has to be filled in by the caller afterwards.
void SurveySets::allocate(std::int32_t nitem, std::int32_t maxrow, std::int32_t maxpt)
{
    NSURVEY_ITEM = std::max(nitem, 1);
    MAXROW = std::max(maxrow, 1);
    MAXPT = std::max(maxpt, 1);
    NSURVEY_SET = 0;
    SET_IAREA.allocate(NSURVEY_ITEM);
    SET_NSECTION.allocate(NSURVEY_ITEM);
    SET_HQ.allocate(NSURVEY_ITEM);
    SET_DSX.allocate(NSURVEY_ITEM);
    for (auto* a : {&SEC_X1, &SEC_Y1, &SEC_X2, &SEC_Y2}) a->allocate(MAXROW, NSURVEY_ITEM);
    for (auto* a : {&SEC_MARK1, &SEC_MARK2, &SEC_MARK3, &SEC_MARK4, &SEC_NPT}) a->allocate(MAXROW, NSURVEY_ITEM);
    PT_DIST.allocate(MAXROW, MAXPT, NSURVEY_ITEM);
    PT_ELEV.allocate(MAXROW, MAXPT, NSURVEY_ITEM);
}

// Copies one set into the tables, where sets, sections and points count from 1 while the vectors
// count from 0. The limits are tested before the writes they protect, and a set that doesn't fit
// stops the run.
void SurveySets::store(std::int32_t s, const std::vector<SurveySection>& sections)
{
    const auto n = static_cast<std::int32_t>(sections.size());
    if (s < 1 || s > NSURVEY_ITEM || n > MAXROW) {
        stopWith({" SURVEY SET" + iw(s, 5) + " WITH" + iw(n, 6) + " SECTIONS DOES NOT FIT THE SURVEY TABLES"});
    }
    SET_NSECTION(s) = n;
    for (std::int32_t k = 1; k <= n; ++k) {
        const SurveySection& sec = sections[static_cast<std::size_t>(k - 1)];
        if (sec.npt > MAXPT) {
            stopWith({" SURVEY SET" + iw(s, 5) + " SECTION" + iw(k, 6) + ": MORE POINTS THAN THE SURVEY TABLES HOLD"});
        }
        SEC_X1(k, s) = sec.x1;
        SEC_Y1(k, s) = sec.y1;
        SEC_X2(k, s) = sec.x2;
        SEC_Y2(k, s) = sec.y2;
        SEC_NPT(k, s) = sec.npt;
        SEC_MARK1(k, s) = sec.mark1;
        SEC_MARK2(k, s) = sec.mark2;
        SEC_MARK3(k, s) = sec.mark3;
        SEC_MARK4(k, s) = sec.mark4;
        for (std::int32_t j = 1; j <= sec.npt; ++j) {
            PT_DIST(k, j, s) = sec.dist[static_cast<std::size_t>(j - 1)];
            PT_ELEV(k, j, s) = sec.elev[static_cast<std::size_t>(j - 1)];
        }
    }
}

// Works in three steps: read the items, give the nodes their set or level, then build the survey
// tables and hand them to MAP_SURVEY_SECTIONS. BED_ELEV must be filled on entry, since depths at
// level items are computed from it here.
void readSurveySections(std::int32_t NNODE, std::int32_t MAXROW, const solver::FArray<double, 1>& NODE_X,
                        const solver::FArray<double, 1>& NODE_Y, solver::FArray<double, 1>& INIT_DEPTH,
                        solver::FArray<double, 1>& BED_ELEV, solver::FArray<std::int32_t, 1>& NODE_SURVEY_SET, int fid,
                        int& ier, const Constants& c)
{
    const char* kItems = "AREA_CORD";
    CalcAccess calc(fid, ier);
    std::int32_t NSURVEY_ITEM = 0;
    calc.complexCount(kItems, NSURVEY_ITEM);
    NSURVEY_ITEM = std::max(NSURVEY_ITEM, 0);

    // Item marks: s for a survey set, -9 for a level item, 0 otherwise.
    solver::FArray<std::int32_t, 1> mark(NSURVEY_ITEM);
    solver::FArray<double, 1> level(NSURVEY_ITEM);
    struct SetInput {
        std::int32_t iarea = 0;
        double hq = 0.0, dsx = 0.0;
        std::vector<SurveySection> sections;
    };
    std::vector<SetInput> sets;
    std::int32_t iarea = 0;
    for (std::int32_t t = 1; t <= NSURVEY_ITEM; ++t) {
        calc.complexInteger(kItems, t, "IAREA", iarea);
        // Both kinds take the same input; they part in MAP_SURVEY_SECTIONS, where kind 2 also has
        // its bed rebuilt.
        if (iarea == 1 || iarea == 2) {
            SetInput in;
            in.iarea = iarea;
            std::string name;
            calc.complexText(kItems, t, "SURVEY_FILE", name);
            in.sections = readSurveyFile(name);
            calc.complexReal(kItems, t, "HQ_00", in.hq);
            calc.complexReal(kItems, t, "DSX_00", in.dsx);
            sets.push_back(std::move(in));
            // Sets are numbered in order of appearance, apart from the item numbers: items of
            // kinds 1, 3, 2 get the marks 1, -9, 2.
            mark(t) = static_cast<std::int32_t>(sets.size());
        } else if (iarea == 3) {
            calc.complexReal(kItems, t, "WATER_S", level(t));
            mark(t) = -9;
        }
    }

    // Item number of every node.
    const std::int32_t fileNodes = calc.gridNodeCount();
    const std::int32_t gridNodes = std::max(fileNodes, NNODE);
    // Sized for the larger of the two node counts, because the fill uses the file's count and the
    // loop below runs to NNODE.
    solver::FArray<std::int32_t, 1> item(std::max(gridNodes, 1));
    calc.nodeGroups(kItems, item.data(), fileNodes);
    for (std::int32_t i = 1; i <= NNODE; ++i) {
        const std::int32_t t = item(i);
        // Nodes outside the items keep their set number and depth.
        if (t < 1 || t > NSURVEY_ITEM) continue;
        const std::int32_t m = mark(t);
        if (m > 0) {
            NODE_SURVEY_SET(i) = m;
        } else if (m == -9) {
            // Set numbers start at 1, so 0 keeps the mapping from overwriting this depth.
            NODE_SURVEY_SET(i) = 0;
            INIT_DEPTH(i) = level(t) - BED_ELEV(i);
        }
    }

    if (sets.empty()) return;
    // Sizing by the largest section and point counts found here keeps the limits in
    // SurveySets::store from being exceeded.
    std::int32_t maxrow = std::max(MAXROW, 1), maxpt = 1;
    for (const SetInput& in : sets) {
        maxrow = std::max(maxrow, static_cast<std::int32_t>(in.sections.size()));
        for (const SurveySection& sec : in.sections) maxpt = std::max(maxpt, sec.npt);
    }
    SurveySets ss;
    ss.allocate(NSURVEY_ITEM, maxrow, maxpt);
    // Has to follow allocate, which resets the count to 0.
    ss.NSURVEY_SET = static_cast<std::int32_t>(sets.size());
    for (std::int32_t s = 1; s <= ss.NSURVEY_SET; ++s) {
        const SetInput& in = sets[static_cast<std::size_t>(s - 1)];
        ss.SET_IAREA(s) = in.iarea;
        ss.SET_HQ(s) = in.hq;
        ss.SET_DSX(s) = in.dsx;
        ss.store(s, in.sections);
    }
    MAP_SURVEY_SECTIONS(NNODE, ss, NODE_X, NODE_Y, BED_ELEV, INIT_DEPTH, NODE_SURVEY_SET, c);
}

} // namespace layerflow
