/*
 * Runs conversions through one PROJ pipeline built from two definitions: the source inverted, then
 * the target. The map and reverseMap calls funnel into convert, which opens the handles if needed,
 * lets a virtual hook adjust the input, transforms, checks the result, lets a second hook adjust
 * it and only then writes the outputs. Titles, definitions and handles share one Impl. Changing a
 * definition through projectionFrom() or projectionTo() does not reach handles already opened
 * until free() is called.
 */
#include "proj/ProjectionPair.h"

#include "vec/Vector2D.h"

#include <proj.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <utility>

namespace proj {

namespace {

const char* const DEFAULT_NAME = "NoName";
const char* const DEFAULT_TITLE = "NoTitle";

// The ellipsoids of PROJ's datum names.
const std::pair<const char*, const char*> DATUM_ELLIPSOIDS[] = {
    {"WGS84", "WGS84"},    {"GGRS87", "GRS80"},       {"NAD83", "GRS80"},          {"NAD27", "clrk66"},
    {"potsdam", "bessel"}, {"carthage", "clrk80ign"}, {"hermannskogel", "bessel"}, {"ire65", "mod_airy"},
    {"nzgd49", "intl"},    {"OSGB36", "airy"},
};

bool startsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The definition without its datum terms: +towgs84 and +nadgrids are dropped,
// +datum becomes the +ellps of its ellipsoid (unless one is given).
std::string withoutDatum(const std::string& definition)
{
    std::istringstream in(definition);
    std::string token;
    std::string datumEllipsoid;
    bool hasEllipsoid = false;
    std::string out;
    // Kept tokens are written back with a leading space, so the result can directly follow "+inv"
    // or "+step". "+proj=latlong +datum=OSGB36" becomes " +proj=latlong +ellps=airy".
    while (in >> token) {
        if (startsWith(token, "+towgs84=") || startsWith(token, "+nadgrids=")) continue;
        if (startsWith(token, "+datum=")) {
            const std::string datum = token.substr(7);
            for (const auto& d : DATUM_ELLIPSOIDS) {
                if (datum == d.first) datumEllipsoid = d.second;
            }
            if (datumEllipsoid.empty()) out += " " + token; // left to PROJ's own table
            continue;
        }
        if (startsWith(token, "+ellps=") || startsWith(token, "+a=")) hasEllipsoid = true;
        out += " " + token;
    }
    // Decided after the loop so that the order of terms does not matter: "+datum=WGS84
    // +ellps=airy" and the reverse order both keep airy alone.
    if (!datumEllipsoid.empty() && !hasEllipsoid) out += " +ellps=" + datumEllipsoid;
    return out;
}

} // namespace

struct ProjectionPair::Impl {
    Impl(const Projection& f, const Projection& t) : from(f), to(t) {}
    // Copies the texts and both systems but no handles: ~Impl destroys them, and two owners would
    // destroy the same ones twice. The copy opens its own on first use.
    Impl(const Impl& o) : name(o.name), caption(o.caption), searchText(o.searchText), from(o.from), to(o.to) {}
    ~Impl() { close(); }

    void open()
    {
        if (opened) return;
        // Set before anything can fail, so a failure is remembered and not retried for every
        // point. transform then stays null, which is how convert detects it.
        opened = true;
        context = proj_context_create();
        if (!context) return;
        proj_log_level(context, PJ_LOG_NONE);
        // PJ_FWD undoes the source projection to longitude and latitude in radians, then applies
        // the target. PJ_INV runs the same steps backwards, so one handle serves both directions.
        const std::string pipeline =
            "+proj=pipeline +step +inv" + withoutDatum(from.definition()) + " +step" + withoutDatum(to.definition());
        transform = proj_create(context, pipeline.c_str());
        if (!transform) return;
        fromGeographic = proj_angular_input(transform, PJ_FWD) != 0;
        toGeographic = proj_angular_output(transform, PJ_FWD) != 0;
    }

    void close()
    {
        // The transform goes before the context it was created in. Nulling both lets close() run
        // twice, and clearing opened lets open() try again.
        if (transform) proj_destroy(transform);
        if (context) proj_context_destroy(context);
        transform = nullptr;
        context = nullptr;
        opened = false;
    }

    std::string name = DEFAULT_NAME;
    std::string caption;
    std::string searchText;
    Projection from;
    Projection to;
    PJ_CONTEXT* context = nullptr;
    PJ* transform = nullptr;
    bool opened = false;
    bool fromGeographic = false;
    bool toGeographic = false;
};

ProjectionPair::ProjectionPair(const std::string& name, const std::string& caption, const std::string& fromDefinition,
                               const std::string& toDefinition)
    : ProjectionPair(name, caption, Projection(fromDefinition), Projection(toDefinition))
{}

ProjectionPair::ProjectionPair(const std::string& fromDefinition, const std::string& toDefinition)
    : ProjectionPair(DEFAULT_NAME, DEFAULT_TITLE, Projection(fromDefinition), Projection(toDefinition))
{}

ProjectionPair::ProjectionPair(const std::string& name, const std::string& caption, const Projection& from,
                               const Projection& to)
    : m_impl(new Impl(from, to))
{
    // setCaption reads the name, so the name must be stored first.
    m_impl->name = name;
    setCaption(caption);
}

ProjectionPair::ProjectionPair(const Projection& from, const Projection& to)
    : ProjectionPair(DEFAULT_NAME, DEFAULT_TITLE, from, to)
{}

ProjectionPair::ProjectionPair(const ProjectionPair& other) : m_impl(new Impl(*other.m_impl)) {}

ProjectionPair::ProjectionPair(ProjectionPair&& other) noexcept
    : m_impl(new Impl(Projection(std::string()), Projection(std::string())))
{
    // Open handles move over without being reopened, and other is left with an Impl whose
    // definitions are empty.
    m_impl.swap(other.m_impl);
}

ProjectionPair& ProjectionPair::operator=(const ProjectionPair& other)
{
    if (this == &other) return *this;
    // Open handles belong to the old definitions; closing them makes the next conversion build its
    // pipeline from the new ones.
    m_impl->close();
    m_impl->name = other.m_impl->name;
    m_impl->caption = other.m_impl->caption;
    m_impl->searchText = other.m_impl->searchText;
    m_impl->from = other.m_impl->from;
    m_impl->to = other.m_impl->to;
    return *this;
}

ProjectionPair& ProjectionPair::operator=(ProjectionPair&& other) noexcept
{
    m_impl.swap(other.m_impl);
    return *this;
}

ProjectionPair::~ProjectionPair() = default;

ProjectionPair* ProjectionPair::buildReverseProjection() const { return new ProjectionPair(m_impl->to, m_impl->from); }

const std::string& ProjectionPair::name() const { return m_impl->name; }

void ProjectionPair::setName(const std::string& name) { m_impl->name = name; }

const std::string& ProjectionPair::caption() const { return m_impl->caption; }

void ProjectionPair::setCaption(const std::string& title)
{
    // Uses the name as it is now, and setName does not recompose the caption. With name
    // "EPSG:4326", title "WGS 84" gives "EPSG:4326: WGS 84".
    m_impl->caption = m_impl->name.empty() ? title : m_impl->name + ": " + title;
    m_impl->searchText = m_impl->caption;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which non-ASCII bytes can be.
    for (char& c : m_impl->searchText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

const std::string& ProjectionPair::searchTarget() const { return m_impl->searchText; }

Projection& ProjectionPair::projectionFrom() { return m_impl->from; }

const Projection& ProjectionPair::projectionFrom() const { return m_impl->from; }

Projection& ProjectionPair::projectionTo() { return m_impl->to; }

const Projection& ProjectionPair::projectionTo() const { return m_impl->to; }

bool ProjectionPair::map(double x, double y, double* outX, double* outY) const
{
    return convert(true, x, y, outX, outY);
}

bool ProjectionPair::map(const vec::Vector2D& in, vec::Vector2D* out) const { return convert(true, in, out); }

bool ProjectionPair::reverseMap(double x, double y, double* outX, double* outY) const
{
    return convert(false, x, y, outX, outY);
}

bool ProjectionPair::reverseMap(const vec::Vector2D& in, vec::Vector2D* out) const { return convert(false, in, out); }

void ProjectionPair::free() { m_impl->close(); }

bool ProjectionPair::fromIsGeographic() const { return m_impl->fromGeographic; }

bool ProjectionPair::toIsGeographic() const { return m_impl->toGeographic; }

ProjectionPair* ProjectionPair::withTitlesOf(ProjectionPair* r) const
{
    // Copied field by field, because setCaption would put the name in front of a caption that
    // already contains it.
    r->m_impl->name = m_impl->name;
    r->m_impl->caption = m_impl->caption;
    r->m_impl->searchText = m_impl->searchText;
    return r;
}

void ProjectionPair::convertCoordsMapPre(double*, double*) const {}
void ProjectionPair::convertCoordsMapPost(double*, double*) const {}
void ProjectionPair::convertCoordsReverseMapPre(double*, double*) const {}
void ProjectionPair::convertCoordsReverseMapPost(double*, double*) const {}

bool ProjectionPair::convert(bool forward, const vec::Vector2D& in, vec::Vector2D* out) const
{
    double x, y;
    if (!convert(forward, in.x(), in.y(), &x, &y)) return false;
    out->setVector(x, y);
    return true;
}

bool ProjectionPair::convert(bool forward, double x, double y, double* outX, double* outY) const
{
    // Must come before the hooks, since the subclasses read the geographic flags that open() sets.
    m_impl->open();
    if (!m_impl->transform) return false;
    if (forward)
        convertCoordsMapPre(&x, &y);
    else
        convertCoordsReverseMapPre(&x, &y);
    PJ_COORD c = proj_coord(x, y, 0, 0);
    c = proj_trans(m_impl->transform, forward ? PJ_FWD : PJ_INV, c);
    // PROJ marks a failed point with HUGE_VAL. x and y are local copies, so returning here leaves
    // the caller's outputs alone although the first hook has already run.
    if (!std::isfinite(c.xy.x) || !std::isfinite(c.xy.y) || c.xy.x == HUGE_VAL || c.xy.y == HUGE_VAL) return false;
    x = c.xy.x;
    y = c.xy.y;
    if (forward)
        convertCoordsMapPost(&x, &y);
    else
        convertCoordsReverseMapPost(&x, &y);
    *outX = x;
    *outY = y;
    return true;
}

} // namespace proj
