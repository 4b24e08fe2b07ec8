/*
 * Shows a terrain surface in 3D and colours it by one setting. setTins turns two surfaces into VTK
 * data held by an item, whose view supplies mapper and actor; applySetting then points that mapper
 * at either the surface itself or, for discrete colours, a second surface cut into elevation
 * bands. The cutting makes two passes over the same triangles: the first counts an upper limit for
 * the buffers, the second fills them without bounds checks, so both must see the same elevations
 * and bands. Mouse buttons pressed with Ctrl are translated into the buttons VTK's camera style
 * expects.
 */
#include "birdeye/BirdEyeView.h"

#include "guimisc/colormapper/ColorMapper.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "tinvtk/TinToVtk.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkColorTransferFunction.h>
#include <vtkCommand.h>
#include <vtkDoubleArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkMath.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <climits>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <cstdlib>
#include <new>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace landforge {

// Setting ------------------------------------------------------------------

BirdEyeViewSetting::BirdEyeViewSetting()
    : backgroundColor(QStringLiteral("backgroundColor"), QColor(Qt::white)),
      colorMode(QStringLiteral("colorMode"), SingleColor), singleColor(QStringLiteral("singleColor"), QColor(Qt::gray)),
      addOrSubAddColor(QStringLiteral("addOrSubAddColor"), QColor(Qt::red)),
      addOrSubNormalColor(QStringLiteral("addOrSubNormalColor"), QColor(Qt::gray)),
      addOrSubSubColor(QStringLiteral("addOrSubSubColor"), QColor(Qt::blue)),
      colorMapMode(QStringLiteral("colorMapMode"), Continuous),
      colorMapDistanceInterval(QStringLiteral("colorMapDistanceInterval"), 1.0), zScale(QStringLiteral("zScale"), 1.0)
{
    setContainers({&colorMode, &singleColor, &backgroundColor, &addOrSubAddColor, &addOrSubNormalColor,
                   &addOrSubSubColor, &colorMapMode, &colorMapDistanceInterval, &zScale});
}

// Delegates first so that the copy registers the addresses of its own members, then takes over
// just the values.
BirdEyeViewSetting::BirdEyeViewSetting(const BirdEyeViewSetting& other) : BirdEyeViewSetting() { copyValue(other); }

BirdEyeViewSetting::~BirdEyeViewSetting() = default;

BirdEyeViewSetting& BirdEyeViewSetting::operator=(const BirdEyeViewSetting& other)
{
    copyValue(other);
    return *this;
}

guimisc::xml::XmlAttributeContainer& BirdEyeViewSetting::operator=(const XmlAttributeContainer& other)
{
    // The cast is to a reference, so a container of another type throws std::bad_cast before
    // anything is copied.
    copyValue(dynamic_cast<const BirdEyeViewSetting&>(other));
    return *this;
}

// Item and item view -------------------------------------------------------

BirdEyeItem::BirdEyeItem(const tin::core::Tin& tin, const tin::core::Tin& reference)
{
    // TakeReference adopts the reference that comes with the returned object; a plain assignment
    // would add a second one and the data would never be freed.
    m_polyData.TakeReference(tinvtk::TinToVtk::toVtkPolyData(tin, reference));
}

BirdEyeItem::~BirdEyeItem() = default;

vtkPolyData* BirdEyeItem::polyData() const { return m_polyData; }

BirdEyeItemView* BirdEyeItem::view()
{
    // Made on first use and then kept: callers that ask again get the same actor, which lets
    // BirdEyeView remove from the renderer what it added.
    if (!m_view) {
        m_view.reset(new BirdEyeItemView(this));
    }
    return m_view.get();
}

BirdEyeItemView::BirdEyeItemView(BirdEyeItem* item)
    : m_item(item), m_mapper(vtkSmartPointer<vtkPolyDataMapper>::New()), m_actor(vtkSmartPointer<vtkActor>::New())
{
    m_actor->SetMapper(m_mapper);
    m_mapper->SetInputData(m_item->polyData());
}

BirdEyeItemView::~BirdEyeItemView() = default;

vtkActor* BirdEyeItemView::actor() const { return m_actor; }

vtkPolyDataMapper* BirdEyeItemView::mapper() const { return m_mapper; }

// Scales the drawing only. With a scale of 5 a point at 20 is drawn at 100, but its stored
// elevation stays 20, so colours and bands do not move.
void BirdEyeItemView::setZScale(double z) { m_actor->SetScale(1, 1, z); }

// Bands --------------------------------------------------------------------

namespace {

// Memory for the large arrays of the bands, which a VTK array can take over
// (it frees it with free). Pages are touched only where written, so a
// generous size costs nothing; on Linux the kernel is asked for huge pages,
// which spares most page faults of arrays of hundreds of megabytes.
inline void* allocateLarge(std::size_t bytes)
{
    // posix_memalign may return null for a size of zero; the minimum makes null mean failure.
    bytes = std::max<std::size_t>(bytes, 64);
    void* p = nullptr;
    if (posix_memalign(&p, std::size_t(1) << 21, bytes) != 0 || !p) {
        throw std::bad_alloc();
    }
#ifdef __linux__
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

// An owned, uninitialised array without bounds checks. No constructors or destructors of T run, so
// T must be a plain type and a value must be written before it is read.
template <class T>
class RawBuffer {
public:
    explicit RawBuffer(std::size_t capacity) : m_data(static_cast<T*>(allocateLarge(capacity * sizeof(T)))) {}
    ~RawBuffer() { std::free(m_data); }
    RawBuffer(const RawBuffer&) = delete;
    RawBuffer& operator=(const RawBuffer&) = delete;
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    // Hands the first count values over to the array.
    template <class A>
    void handTo(A* array, std::size_t count, int components = 1)
    {
        array->SetNumberOfComponents(components);
        array->SetArray(m_data, static_cast<vtkIdType>(count), 0, A::VTK_DATA_ARRAY_FREE);
        // The array frees the memory from now on; the null pointer keeps the destructor from
        // freeing it again, and the buffer must not be used any more.
        m_data = nullptr;
    }

private:
    T* m_data;
};

// Edges of the surface by their two point numbers (smaller first), with the
// number of the first cut point made on the edge and the index of its cut.
// Open addressing over a table of at least the size given.
class EdgeCuts {
public:
    struct Entry {
        // All bits set marks a free slot. No edge has this key, as its two point numbers differ.
        std::uint64_t key = ~0ull;
        std::int64_t firstPoint = 0;
    };

    explicit EdgeCuts(std::size_t size)
    {
        // A power of two lets the mask stand in for a remainder: a size of 100 gives 128 slots and
        // the mask 127.
        std::size_t n = 16;
        while (n < size) {
            n *= 2;
        }
        m_table.reset(new RawBuffer<Entry>(n));
        for (std::size_t i = 0; i < n; ++i) {
            (*m_table)[i] = Entry();
        }
        m_mask = n - 1;
    }

    // The entry of the edge, and whether it was new.
    Entry& find(vtkIdType p, vtkIdType q, bool* created)
    {
        // Edge (3, 7) gives 3 * 2^32 + 7. Keys are distinct as long as point numbers fit in 32
        // bits.
        const std::uint64_t key = (static_cast<std::uint64_t>(p) << 32) ^ static_cast<std::uint64_t>(q);
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & m_mask;
        RawBuffer<Entry>& table = *m_table;
        // Steps to the next slot while another edge holds this one. The table does not grow, so it
        // must keep a free slot for the loop to end; BandCutter asks for 16 more slots than there
        // can be edges.
        while (table[i].key != ~0ull && table[i].key != key) {
            i = (i + 1) & m_mask;
        }
        *created = table[i].key == ~0ull;
        table[i].key = key;
        return table[i];
    }

private:
    std::unique_ptr<RawBuffer<Entry>> m_table;
    std::size_t m_mask;
};

} // namespace

namespace {

// The cells of a band surface: its points, band polygons and band numbers, the
// arrays "VALUES" of the band polygons made active.
vtkSmartPointer<vtkPolyData> bandSurface(vtkPoints* points, vtkCellArray* polys, vtkIntArray* values)
{
    auto out = vtkSmartPointer<vtkPolyData>::New();
    values->SetName("VALUES");
    out->SetPoints(points);
    out->SetPolys(polys);
    out->GetCellData()->AddArray(values);
    out->GetCellData()->SetActiveScalars("VALUES");
    return out;
}

// An empty surface instead of null, so the caller can hand it to a mapper without a test.
vtkSmartPointer<vtkPolyData> noBands()
{
    return bandSurface(vtkSmartPointer<vtkPoints>::New(), vtkSmartPointer<vtkCellArray>::New(),
                       vtkSmartPointer<vtkIntArray>::New());
}

// The elevations of the surface's points; zmin > zmax when none is finite.
std::vector<double> readElevations(vtkDataArray* zArray, vtkIdType pointCount, double* zmin, double* zmax)
{
    std::vector<double> z(static_cast<std::size_t>(pointCount));
    *zmin = std::numeric_limits<double>::infinity();
    *zmax = -*zmin;
    for (vtkIdType i = 0; i < pointCount; ++i) {
        const double v = zArray->GetTuple1(i);
        // Non-finite values are stored too, so that z stays indexed by point number;
        // forEachFiniteTriangle leaves out the triangles that use them.
        z[static_cast<std::size_t>(i)] = v;
        if (std::isfinite(v)) {
            *zmin = std::min(*zmin, v);
            *zmax = std::max(*zmax, v);
        }
    }
    return z;
}

// The n bands of width a from base; cut i is the top of band i.
struct Bands {
    double base = 0;
    double a = 0;
    long long n = 0;

    // False when the bands from zmin to zmax would be too many.
    bool cover(double zmin, double zmax, double interval)
    {
        a = interval;
        // trunc rounds toward zero. From 19 to 41 with interval 10, base is 10 and the count
        // starts at 3, reaching just 40; the loop makes it 4. For a zmin of -2.5 and interval 1,
        // base is -2, above zmin, which is why band 0 is treated as open downwards.
        base = std::trunc(zmin / a) * a;
        double count = std::trunc((zmax - zmin) / a) + 1;
        while (base + count * a < zmax) {
            ++count;
        }
        // Also rejects NaN, and keeps the band numbers within the int in which the polygons store
        // them.
        if (!(count < INT_MAX / 2)) {
            return false;
        }
        n = static_cast<long long>(count);
        return true;
    }

    double cut(long long i) const { return base + (i + 1) * a; }

    long long bandOf(double v) const
    {
        // A value on a cut goes to the band below it: with base 10 and interval 10, 20 gives 0 and
        // 20.1 gives 1. The base itself gives -1 and is clamped to 0. Clamping happens in double,
        // before the cast, so a huge quotient cannot overflow.
        const double b = std::ceil((v - base) / a) - 1;
        return b < 0 ? 0LL : (b > n - 1 ? n - 1 : static_cast<long long>(b));
    }

    // The cuts strictly between two elevations: [first, last], empty when
    // first > last.
    void cutsBetween(double below, double above, long long* first, long long* last) const
    {
        // The division in bandOf may round differently from cut, so the search starts one band too
        // low and lets cut itself decide. Between 12 and 35, with 4 bands of 10 from 10, first
        // becomes 0 (cut 20).
        long long k = std::max(0LL, bandOf(below) - 1);
        while (k < n && !(cut(k) > below)) {
            ++k;
        }
        // Likewise from above: bandOf(35) is 2, so m starts at 3 and steps past 50 and 40 to 1
        // (cut 30).
        long long m = std::min(n - 1, bandOf(above) + 1);
        while (m >= 0 && !(cut(m) < above)) {
            --m;
        }
        *first = k;
        *last = m;
    }

    // The bands a triangle can reach: one more on each side, since a corner
    // on a cut may round either way.
    void bandsOf(const double* zs, long long* first, long long* last) const
    {
        *first = std::max(0LL, bandOf(std::min({zs[0], zs[1], zs[2]})) - 1);
        *last = std::min(n - 1, bandOf(std::max({zs[0], zs[1], zs[2]})) + 1);
    }
};

// Calls f(ids, zs) for every triangle of the cells whose three elevations
// are finite.
template <class F>
void forEachFiniteTriangle(vtkCellArray* cells, const std::vector<double>& z, F f)
{
    vtkIdType npts = 0;
    const vtkIdType* ids = nullptr;
    // The traversal position is kept in the cell array, so f must not start another traversal of
    // the same cells, and ids is good only during the call.
    for (cells->InitTraversal(); cells->GetNextCell(npts, ids);) {
        if (npts != 3) {
            continue;
        }
        const double zs[3] = {z[static_cast<std::size_t>(ids[0])], z[static_cast<std::size_t>(ids[1])],
                              z[static_cast<std::size_t>(ids[2])]};
        if (!std::isfinite(zs[0]) || !std::isfinite(zs[1]) || !std::isfinite(zs[2])) {
            continue;
        }
        f(ids, zs);
    }
}

// What the band polygons can need at the most: a band polygon of a triangle within a slab
// has at most five corners.
struct PolygonBounds {
    std::size_t maxPolygons = 0;
    std::size_t maxCrossings = 0;
    std::size_t triangles = 0;
};

PolygonBounds countBandPolygons(vtkCellArray* cells, const std::vector<double>& z, const Bands& bands)
{
    PolygonBounds bounds;
    forEachFiniteTriangle(cells, z, [&](const vtkIdType*, const double* zs) {
        ++bounds.triangles;
        long long first = 0, last = 0;
        bands.bandsOf(zs, &first, &last);
        // Elevations 12, 35 and 18 with 4 bands of 10 from 10 count bands 0 to 3, so 4 polygons,
        // though band 3 later yields none.
        bounds.maxPolygons += static_cast<std::size_t>(last - first + 1);
        for (int k = 0; k < 3; ++k) {
            const double za = zs[k], zb = zs[(k + 1) % 3];
            bands.cutsBetween(std::min(za, zb), std::max(za, zb), &first, &last);
            // A level side lying on a cut can give last - first + 1 = -1, hence the max. A side
            // shared by two triangles is counted twice here but cut once, so the sum stays an
            // upper limit.
            bounds.maxCrossings += static_cast<std::size_t>(std::max(0LL, last - first + 1));
        }
    });
    return bounds;
}

// Cuts triangles into their band polygons per band, into buffers sized by the
// counting pass: the surface's points first, then the crossings.
class BandCutter {
public:
    BandCutter(vtkPolyData* surface, const std::vector<double>& z, const Bands& bands, const PolygonBounds& bounds)
        : m_z(z), m_bands(bands), m_xyz(3 * (z.size() + bounds.maxCrossings)), m_offsets(bounds.maxPolygons + 1),
          m_connectivity(5 * bounds.maxPolygons), m_bandOfPolygon(bounds.maxPolygons),
          m_edges(3 * bounds.triangles + 16), m_used(static_cast<std::size_t>(bands.n), 0), m_points(z.size())
    {
        // Surface points keep their numbers, so a triangle's corner ids can go into the polygons
        // unchanged; crossings are numbered from z.size() on.
        for (std::size_t i = 0; i < z.size(); ++i) {
            surface->GetPoint(static_cast<vtkIdType>(i), &m_xyz[3 * i]);
        }
        m_offsets[0] = 0;
    }

    // Walks the triangle's boundary for every band it can reach: its
    // corners inside the slab [lo, hi] and the crossings of its sides with
    // the slab's faces, in order, outline the band polygon.
    void cutTriangle(const vtkIdType* ids, const double* zs)
    {
        const double inf = std::numeric_limits<double>::infinity();
        long long firstBand = 0, lastBand = 0;
        m_bands.bandsOf(zs, &firstBand, &lastBand);
        for (long long band = firstBand; band <= lastBand; ++band) {
            // The outermost bands are open, so an elevation that rounding or the truncated base
            // puts outside them still finds a band.
            const double lo = band == 0 ? -inf : m_bands.cut(band - 1);
            const double hi = band == m_bands.n - 1 ? inf : m_bands.cut(band);
            const std::size_t start = m_corners;
            for (int k = 0; k < 3; ++k) {
                const int m = (k + 1) % 3;
                const double za = zs[k], zb = zs[m];
                // Inclusive here, strict for the crossings below: a corner exactly on a cut joins
                // both neighbouring bands as itself and is not added again as a crossing.
                if (lo <= za && za <= hi) {
                    m_connectivity[m_corners++] = ids[k];
                }
                const bool up = za < zb;
                const double below = up ? za : zb, above = up ? zb : za;
                const bool crossesLo = std::isfinite(lo) && below < lo && lo < above;
                const bool crossesHi = std::isfinite(hi) && below < hi && hi < above;
                // A rising side meets the lower face first, a falling one the upper. For 12, 35,
                // 18 and the slab 20 to 30, the side 12 to 35 adds its points at 20 and 30 and the
                // side 35 to 18 those at 30 and 20: a quadrilateral, in order.
                if (up) {
                    if (crossesLo) m_connectivity[m_corners++] = crossing(ids[k], ids[m], band - 1);
                    if (crossesHi) m_connectivity[m_corners++] = crossing(ids[k], ids[m], band);
                } else {
                    if (crossesHi) m_connectivity[m_corners++] = crossing(ids[k], ids[m], band);
                    if (crossesLo) m_connectivity[m_corners++] = crossing(ids[k], ids[m], band - 1);
                }
            }
            // A triangle that misses the slab or just touches it with a corner or side leaves
            // fewer than three corners; they are taken back so that the next band overwrites them.
            if (m_corners - start < 3) {
                m_corners = start;
                continue;
            }
            m_bandOfPolygon[m_polygons] = static_cast<int>(band);
            // The end of this polygon is also the start of the next, which is why the buffer has
            // one offset more than polygons.
            m_offsets[++m_polygons] = static_cast<vtkIdType>(m_corners);
            m_used[static_cast<std::size_t>(band)] = 1;
        }
    }

    // Every band that has a band polygon gets the colour of its middle elevation.
    void colourUsedBands(const guimisc::colormapper::ColorMapper& colors, vtkColorTransferFunction* bandColors) const
    {
        for (long long band = 0; band < m_bands.n; ++band) {
            if (m_used[static_cast<std::size_t>(band)]) {
                // Band 1 of width 10 from base 10 gets the colour at 25. The node sits at the band
                // number, the same number the polygons carry, so the lookup hits it exactly and
                // does not blend.
                const QColor c = colors.color(m_bands.base + (band + 0.5) * m_bands.a);
                bandColors->AddRGBPoint(static_cast<double>(band), c.redF(), c.greenF(), c.blueF());
            }
        }
    }

    // Hands the buffers over to the band surface.
    vtkSmartPointer<vtkPolyData> takeSurface()
    {
        // Gives the buffers away, so this can be called once only, after the last cutTriangle.
        auto coords = vtkSmartPointer<vtkDoubleArray>::New();
        m_xyz.handTo(coords.GetPointer(), 3 * m_points, 3);
        auto points = vtkSmartPointer<vtkPoints>::New();
        points->SetData(coords);
        auto offsetArray = vtkSmartPointer<vtkIdTypeArray>::New();
        m_offsets.handTo(offsetArray.GetPointer(), m_polygons + 1);
        auto connectivityArray = vtkSmartPointer<vtkIdTypeArray>::New();
        m_connectivity.handTo(connectivityArray.GetPointer(), m_corners);
        auto polys = vtkSmartPointer<vtkCellArray>::New();
        polys->SetData(offsetArray, connectivityArray);
        auto values = vtkSmartPointer<vtkIntArray>::New();
        m_bandOfPolygon.handTo(values.GetPointer(), m_polygons);
        return bandSurface(points, polys, values);
    }

private:
    // The crossing of the edge (i, j) with cut k; every crossing of an edge
    // is made when the edge is first met, so neighbours share them.
    vtkIdType crossing(vtkIdType i, vtkIdType j, long long k)
    {
        // Neighbouring triangles may walk a shared side in opposite directions; ordering the ends
        // gives them the same entry.
        const vtkIdType p = std::min(i, j), q = std::max(i, j);
        const double zp = m_z[static_cast<std::size_t>(p)], zq = m_z[static_cast<std::size_t>(q)];
        long long first = 0, last = -1;
        m_bands.cutsBetween(std::min(zp, zq), std::max(zp, zq), &first, &last);
        bool created = false;
        EdgeCuts::Entry& e = m_edges.find(p, q, &created);
        if (created) {
            // The cuts of an edge get consecutive numbers. For an edge from 12 to 35 first is 0;
            // if firstPoint is 100, the point at 20 is 100 and the one at 30 is 101.
            e.firstPoint = static_cast<std::int64_t>(m_points);
            const double px = m_xyz[3 * static_cast<std::size_t>(p)], py = m_xyz[3 * static_cast<std::size_t>(p) + 1];
            const double qx = m_xyz[3 * static_cast<std::size_t>(q)], qy = m_xyz[3 * static_cast<std::size_t>(q) + 1];
            for (long long c = first; c <= last; ++c) {
                const double value = m_bands.cut(c);
                // zq differs from zp here, as a cut lies strictly between them. From 12 to 35, the
                // cut at 20 gives 8 / 23.
                const double t = (value - zp) / (zq - zp);
                m_xyz[3 * m_points] = px + t * (qx - px);
                m_xyz[3 * m_points + 1] = py + t * (qy - py);
                // The cut value itself, not an interpolated one, so the points of a cut lie at
                // exactly one height.
                m_xyz[3 * m_points + 2] = value;
                ++m_points;
            }
        }
        // k is within [first, last], since cutTriangle compares with the same cut values and the
        // same strict tests.
        return static_cast<vtkIdType>(e.firstPoint + (k - first));
    }

    // References, so the elevations and bands must outlive the cutter.
    const std::vector<double>& m_z;
    const Bands& m_bands;
    RawBuffer<double> m_xyz;
    RawBuffer<vtkIdType> m_offsets;
    RawBuffer<vtkIdType> m_connectivity;
    RawBuffer<int> m_bandOfPolygon;
    EdgeCuts m_edges;
    std::vector<char> m_used;
    std::size_t m_points;
    std::size_t m_polygons = 0;
    std::size_t m_corners = 0;
};

} // namespace

vtkSmartPointer<vtkPolyData> buildElevationBands(vtkPolyData* surface, double interval,
                                                 const guimisc::colormapper::ColorMapper& colors,
                                                 vtkColorTransferFunction* bandColors)
{
    vtkDataArray* zArray = surface ? surface->GetPointData()->GetArray("elevation") : nullptr;
    // The negated test also catches a NaN interval. In each of these cases the result is an empty
    // surface and bandColors is left as it was.
    if (!zArray || !(interval > 0) || !std::isfinite(interval) || !surface->GetPolys() ||
        surface->GetNumberOfPoints() == 0) {
        return noBands();
    }
    double zmin = 0, zmax = 0;
    const std::vector<double> z = readElevations(zArray, surface->GetNumberOfPoints(), &zmin, &zmax);
    Bands bands;
    if (!(zmin <= zmax) || !bands.cover(zmin, zmax, interval)) {
        return noBands();
    }
    vtkCellArray* cells = surface->GetPolys();
    BandCutter cutter(surface, z, bands, countBandPolygons(cells, z, bands));
    forEachFiniteTriangle(cells, z, [&](const vtkIdType* ids, const double* zs) { cutter.cutTriangle(ids, zs); });
    cutter.colourUsedBands(colors, bandColors);
    return cutter.takeSurface();
}

// View ---------------------------------------------------------------------

class BirdEyeView::Impl {
public:
    std::unique_ptr<BirdEyeItem> item;
    // Set by an accepted press, cleared by the next release; a release with none of the three set
    // is ignored.
    bool moving = false;
    bool zooming = false;
    bool rotating = false;
    QCursor zoomCursor{QPixmap(QStringLiteral(":/libs/mvc/images/cursorZoom.png"))};
    QCursor moveCursor{QPixmap(QStringLiteral(":/libs/mvc/images/cursorMove.png"))};
    QCursor rotateCursor{QPixmap(QStringLiteral(":/libs/mvc/images/cursorRotate.png"))};
    vtkSmartPointer<vtkRenderer> renderer = vtkSmartPointer<vtkRenderer>::New();
    BirdEyeViewSetting setting;
    guimisc::colormapper::ElevationColorMapper* mapper = nullptr;
    // Whether the camera has been framed on a surface.
    bool framed = false;
};

BirdEyeView::BirdEyeView(guimisc::colormapper::ElevationColorMapper* mapper, QWidget* parent)
    : QVTKOpenGLNativeWidget(parent), m_impl(new Impl)
{
    m_impl->mapper = mapper;
    renderWindow()->AddRenderer(m_impl->renderer);
    if (vtkRenderWindowInteractor* interactor = renderWindow()->GetInteractor()) {
        auto style = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
        interactor->SetInteractorStyle(style);
    }
}

BirdEyeView::~BirdEyeView()
{
    if (m_impl->item) {
        m_impl->renderer->RemoveActor(m_impl->item->view()->actor());
    }
}

BirdEyeItem* BirdEyeView::item() const { return m_impl->item.get(); }

vtkRenderer* BirdEyeView::renderer() const { return m_impl->renderer; }

const BirdEyeViewSetting& BirdEyeView::setting() const { return m_impl->setting; }

void BirdEyeView::setSetting(const BirdEyeViewSetting& setting)
{
    m_impl->setting = setting;
    // Without a surface nothing is applied yet; setTins applies the stored setting when one
    // arrives.
    applySetting();
    renderWindow()->Render();
}

void BirdEyeView::setTins(const tin::core::Tin& tin, const tin::core::Tin& reference)
{
    if (m_impl->item) {
        // The old actor has to leave the renderer while the item that gives access to it still
        // exists.
        m_impl->renderer->RemoveActor(m_impl->item->view()->actor());
    }
    m_impl->item.reset(new BirdEyeItem(tin, reference));
    m_impl->renderer->AddActor(m_impl->item->view()->actor());
    // Applied before framing, because the z scale changes the bounds the camera is fitted to.
    // Nothing is rendered here.
    applySetting();
    // The camera may have been made by an earlier render of the empty
    // scene, which VTK then never frames again: frame the first surface here.
    if (!m_impl->framed) {
        frameCamera();
    }
}

void BirdEyeView::frameCamera()
{
    double bounds[6];
    m_impl->renderer->ComputeVisiblePropBounds(bounds);
    if (!vtkMath::AreBoundsInitialized(bounds)) {
        return;
    }
    if (!m_impl->framed) {
        // The first view looks north over the terrain from 35 degrees above
        // the horizon, so that the light shows its relief; later framings
        // keep the direction the user turned the camera to.
        const double elevation = vtkMath::RadiansFromDegrees(35.0);
        vtkCamera* camera = m_impl->renderer->GetActiveCamera();
        camera->SetFocalPoint(0, 0, 0);
        // Only the direction counts, about (0, -0.82, 0.57); ResetCamera below moves the camera
        // along it until the bounds fit.
        camera->SetPosition(0, -std::cos(elevation), std::sin(elevation));
        camera->SetViewUp(0, 0, 1);
        camera->OrthogonalizeViewUp();
    }
    m_impl->renderer->ResetCamera(bounds);
    m_impl->framed = true;
}

void BirdEyeView::fit()
{
    frameCamera();
    renderWindow()->Render();
}

void BirdEyeView::applySetting()
{
    BirdEyeItem* item = m_impl->item.get();
    if (!item) {
        return;
    }
    const BirdEyeViewSetting& s = m_impl->setting;
    const QColor background = s.backgroundColor.value();
    m_impl->renderer->SetBackground(background.redF(), background.greenF(), background.blueF());
    item->view()->setZScale(s.zScale.value());
    vtkActor* actor = item->view()->actor();
    auto mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
    vtkPolyData* surface = item->polyData();
    const int mode = s.colorMode.value();
    if (mode == BirdEyeViewSetting::SingleColor) {
        mapper->ScalarVisibilityOff();
        const QColor c = s.singleColor.value();
        actor->GetProperty()->SetColor(c.redF(), c.greenF(), c.blueF());
        // The discrete mode leaves the mapper on the band surface, so the other modes must put the
        // whole surface back.
        mapper->SetInputData(surface);
    } else if (mode == BirdEyeViewSetting::AddOrSub) {
        applyAddOrSubColors(surface, mapper);
    } else if (mode == BirdEyeViewSetting::ColorMap) {
        const int mapMode = s.colorMapMode.value();
        if (mapMode == BirdEyeViewSetting::Continuous) {
            applyContinuousColorMap(surface, mapper);
        } else if (mapMode == BirdEyeViewSetting::Discrete) {
            applyDiscreteColorMap(surface, mapper);
        }
    }
}

namespace {

void addColor(vtkColorTransferFunction* f, double x, const QColor& c)
{
    f->AddRGBPoint(x, c.redF(), c.greenF(), c.blueF());
}

void useScalars(vtkPolyDataMapper* mapper, vtkColorTransferFunction* colors, bool cellData)
{
    mapper->ScalarVisibilityOn();
    mapper->SetColorModeToMapScalars();
    if (cellData) {
        mapper->SetScalarModeToUseCellData();
    } else {
        mapper->SetScalarModeToUsePointData();
    }
    mapper->SetLookupTable(colors);
    // The transfer function maps by its own points.
    mapper->UseLookupTableScalarRangeOn();
}

} // namespace

void BirdEyeView::applyAddOrSubColors(vtkPolyData* surface, vtkPolyDataMapper* mapper)
{
    const BirdEyeViewSetting& s = m_impl->setting;
    surface->GetCellData()->SetActiveScalars("addorsub");
    auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
    // Nodes at -1, 0 and 1 stand for sub, normal and add; a cell with one of these values gets
    // that colour unblended.
    addColor(colors, -1, s.addOrSubSubColor.value());
    addColor(colors, 0, s.addOrSubNormalColor.value());
    addColor(colors, 1, s.addOrSubAddColor.value());
    useScalars(mapper, colors, true);
    mapper->SetInputData(surface);
}

void BirdEyeView::applyContinuousColorMap(vtkPolyData* surface, vtkPolyDataMapper* mapper)
{
    surface->GetPointData()->SetActiveScalars("elevation");
    auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
    if (m_impl->mapper) {
        // The colours are copied at this moment; a later change of the map shows only after the
        // setting is applied again.
        for (const auto& entry : m_impl->mapper->colorMapper().colorMap()) {
            addColor(colors, entry.first, entry.second);
        }
    }
    useScalars(mapper, colors, false);
    mapper->SetInputData(surface);
}

void BirdEyeView::applyDiscreteColorMap(vtkPolyData* surface, vtkPolyDataMapper* mapper)
{
    auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
    const guimisc::colormapper::ColorMapper empty;
    // Cut afresh whenever the setting is applied in this mode, even when just the background
    // changed. The surface itself is not altered, so another interval starts from the whole
    // triangles.
    vtkSmartPointer<vtkPolyData> bands =
        buildElevationBands(surface, m_impl->setting.colorMapDistanceInterval.value(),
                            m_impl->mapper ? m_impl->mapper->colorMapper() : empty, colors);
    mapper->SetInputData(bands);
    useScalars(mapper, colors, true);
}

// Mouse --------------------------------------------------------------------

bool BirdEyeView::event(QEvent* e)
{
    // The render widget hands mouse events to the interactor before the
    // widget's handlers run; presses and releases are decided here instead.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    // A double click takes the press path; returning true keeps the base class from passing the
    // button to the interactor a second time.
    case QEvent::MouseButtonDblClick: mousePressEvent(static_cast<QMouseEvent*>(e)); return true;
    case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(e)); return true;
    default: return QVTKOpenGLNativeWidget::event(e);
    }
}

void BirdEyeView::mousePressEvent(QMouseEvent* e)
{
    vtkRenderWindow* window = renderWindow();
    vtkRenderWindowInteractor* interactor = window ? window->GetInteractor() : nullptr;
    // Ctrl must be the only modifier: with Ctrl+Shift nothing happens.
    if (!interactor || !interactor->GetEnabled() || e->modifiers() != Qt::ControlModifier) {
        return;
    }
    const double ratio = devicePixelRatioF();
    // Qt counts logical pixels from the top, VTK device pixels from the bottom: at a ratio of 2,
    // (100, 50) becomes (200, 100) before the flip. Ctrl is passed as 0, since VTK's trackball
    // style would spin instead of rotate with it.
    interactor->SetEventInformationFlipY(static_cast<int>(e->x() * ratio), static_cast<int>(e->y() * ratio), 0, 0, 0,
                                         e->type() == QEvent::MouseButtonDblClick ? 1 : 0);
    // VTK's trackball style pans with the middle button, rotates with the left and zooms with the
    // right, so the event sent differs from the button pressed.
    switch (e->button()) {
    case Qt::LeftButton:
        m_impl->moving = true;
        setCursor(m_impl->moveCursor);
        interactor->InvokeEvent(vtkCommand::MiddleButtonPressEvent, e);
        break;
    case Qt::RightButton:
        m_impl->rotating = true;
        setCursor(m_impl->rotateCursor);
        interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent, e);
        break;
    case Qt::MiddleButton:
        m_impl->zooming = true;
        setCursor(m_impl->zoomCursor);
        interactor->InvokeEvent(vtkCommand::RightButtonPressEvent, e);
        break;
    default: break;
    }
}

void BirdEyeView::mouseReleaseEvent(QMouseEvent* e)
{
    // Ctrl is not asked for, so letting go of the key before the button still ends the movement.
    if (!m_impl->moving && !m_impl->rotating && !m_impl->zooming) {
        return;
    }
    // Reset before the interactor is checked, so that the cursor and flags recover even when it
    // has been disabled meanwhile.
    m_impl->moving = m_impl->rotating = m_impl->zooming = false;
    setCursor(Qt::ArrowCursor);
    vtkRenderWindow* window = renderWindow();
    vtkRenderWindowInteractor* interactor = window ? window->GetInteractor() : nullptr;
    if (!interactor || !interactor->GetEnabled()) {
        return;
    }
    const double ratio = devicePixelRatioF();
    interactor->SetEventInformationFlipY(static_cast<int>(e->x() * ratio), static_cast<int>(e->y() * ratio), 0, 0, 0,
                                         0);
    // The same exchange of buttons as in mousePressEvent; otherwise the style would not leave the
    // state the press put it in.
    switch (e->button()) {
    case Qt::LeftButton: interactor->InvokeEvent(vtkCommand::MiddleButtonReleaseEvent, e); break;
    case Qt::RightButton: interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, e); break;
    case Qt::MiddleButton: interactor->InvokeEvent(vtkCommand::RightButtonReleaseEvent, e); break;
    default: break;
    }
}

void BirdEyeView::closeEvent(QCloseEvent* e)
{
    if (parentWidget()) {
        parentWidget()->hide();
    }
    // Ignoring the event keeps the view and its surface alive behind the hidden parent.
    e->ignore();
}

} // namespace landforge
