#include "birdeye/BirdEyeView.h"

#include "guimisc/colormapper/ColorMapper.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "tinvtk/TinToVtk.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkColorTransferFunction.h>
#include <vtkCommand.h>
#include <vtkDoubleArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkIntArray.h>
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
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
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

BirdEyeViewSetting::BirdEyeViewSetting(const BirdEyeViewSetting& other) : BirdEyeViewSetting() { copyValue(other); }

BirdEyeViewSetting::~BirdEyeViewSetting() = default;

BirdEyeViewSetting& BirdEyeViewSetting::operator=(const BirdEyeViewSetting& other)
{
    copyValue(other);
    return *this;
}

guimisc::xml::XmlAttributeContainer& BirdEyeViewSetting::operator=(const XmlAttributeContainer& other)
{
    copyValue(dynamic_cast<const BirdEyeViewSetting&>(other));
    return *this;
}

// Item and item view -------------------------------------------------------

BirdEyeItem::BirdEyeItem(const tin::core::Tin& tin, const tin::core::Tin& reference)
{
    m_polyData.TakeReference(tinvtk::TinToVtk::toVtkPolyData(tin, reference));
}

BirdEyeItem::~BirdEyeItem() = default;

vtkPolyData* BirdEyeItem::polyData() const { return m_polyData; }

BirdEyeItemView* BirdEyeItem::view()
{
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

void BirdEyeItemView::setZScale(double z) { m_actor->SetScale(1, 1, z); }

// Bands --------------------------------------------------------------------

namespace {

struct CutKey {
    vtkIdType a, b;
    long long cut;
    bool operator==(const CutKey& o) const { return a == o.a && b == o.b && cut == o.cut; }
};

struct CutKeyHash {
    std::size_t operator()(const CutKey& k) const
    {
        std::uint64_t h = static_cast<std::uint64_t>(k.a) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.b) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.cut) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

} // namespace

vtkSmartPointer<vtkPolyData> buildElevationBands(vtkPolyData* surface, double interval,
                                                 const guimisc::colormapper::ColorMapper& colors,
                                                 vtkColorTransferFunction* bandColors)
{
    auto out = vtkSmartPointer<vtkPolyData>::New();
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToDouble();
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    auto values = vtkSmartPointer<vtkIntArray>::New();
    values->SetName("VALUES");
    auto elevations = vtkSmartPointer<vtkDoubleArray>::New();
    elevations->SetName("elevation");
    auto finish = [&] {
        out->SetPoints(points);
        out->SetPolys(polys);
        out->GetCellData()->AddArray(values);
        out->GetCellData()->SetActiveScalars("VALUES");
        out->GetPointData()->AddArray(elevations);
        return out;
    };

    vtkDataArray* z = surface ? surface->GetPointData()->GetArray("elevation") : nullptr;
    const double a = interval;
    if (!z || !(a > 0) || !std::isfinite(a) || !surface->GetPolys()) {
        return finish();
    }
    const vtkIdType pointCount = surface->GetNumberOfPoints();
    double zmin = std::numeric_limits<double>::infinity(), zmax = -zmin;
    for (vtkIdType i = 0; i < pointCount; ++i) {
        const double v = z->GetTuple1(i);
        if (std::isfinite(v)) {
            zmin = std::min(zmin, v);
            zmax = std::max(zmax, v);
        }
    }
    if (!(zmin <= zmax)) {
        return finish();
    }
    const double base = std::trunc(zmin / a) * a;
    double count = std::trunc((zmax - zmin) / a) + 1;
    while (base + count * a < zmax) {
        ++count;
    }
    if (!(count < INT_MAX / 2)) {
        return finish();
    }
    const long long n = static_cast<long long>(count);
    auto cut = [&](long long i) { return base + (i + 1) * a; };
    auto bandOf = [&](double v) {
        const double b = std::ceil((v - base) / a) - 1;
        return b < 0 ? 0LL : (b > n - 1 ? n - 1 : static_cast<long long>(b));
    };

    // The surface's own points come first, with their numbers.
    points->SetNumberOfPoints(pointCount);
    elevations->SetNumberOfTuples(pointCount);
    for (vtkIdType i = 0; i < pointCount; ++i) {
        double p[3];
        surface->GetPoint(i, p);
        points->SetPoint(i, p);
        elevations->SetValue(i, z->GetTuple1(i));
    }
    std::unordered_map<CutKey, vtkIdType, CutKeyHash> cutPoints;
    auto crossing = [&](vtkIdType i, vtkIdType j, long long cutIndex) {
        const vtkIdType p = std::min(i, j), q = std::max(i, j);
        const auto found = cutPoints.find(CutKey{p, q, cutIndex});
        if (found != cutPoints.end()) {
            return found->second;
        }
        const double c = cut(cutIndex);
        const double zp = z->GetTuple1(p), zq = z->GetTuple1(q);
        const double t = (c - zp) / (zq - zp);
        double a3[3], b3[3];
        surface->GetPoint(p, a3);
        surface->GetPoint(q, b3);
        const vtkIdType id = points->InsertNextPoint(a3[0] + t * (b3[0] - a3[0]), a3[1] + t * (b3[1] - a3[1]), c);
        elevations->InsertNextValue(c);
        cutPoints.emplace(CutKey{p, q, cutIndex}, id);
        return id;
    };

    std::vector<char> used(static_cast<std::size_t>(n), 0);
    std::vector<vtkIdType> piece;
    const double inf = std::numeric_limits<double>::infinity();
    vtkCellArray* cells = surface->GetPolys();
    cells->InitTraversal();
    vtkIdType npts = 0;
    const vtkIdType* ids = nullptr;
    while (cells->GetNextCell(npts, ids)) {
        if (npts != 3) {
            continue;
        }
        const double zs[3] = {z->GetTuple1(ids[0]), z->GetTuple1(ids[1]), z->GetTuple1(ids[2])};
        if (!std::isfinite(zs[0]) || !std::isfinite(zs[1]) || !std::isfinite(zs[2])) {
            continue;
        }
        const double lowest = std::min({zs[0], zs[1], zs[2]});
        const double highest = std::max({zs[0], zs[1], zs[2]});
        // One band more on each side: a vertex on a cut may round either way.
        const long long first = std::max(0LL, bandOf(lowest) - 1);
        const long long last = std::min(n - 1, bandOf(highest) + 1);
        for (long long band = first; band <= last; ++band) {
            const double lo = band == 0 ? -inf : cut(band - 1);
            const double hi = band == n - 1 ? inf : cut(band);
            // Walk the triangle's boundary: its corners inside the slab
            // [lo, hi] and the crossings of its sides with the slab's faces,
            // in order, outline the piece.
            piece.clear();
            for (int k = 0; k < 3; ++k) {
                const int m = (k + 1) % 3;
                const double za = zs[k], zb = zs[m];
                if (lo <= za && za <= hi) {
                    piece.push_back(ids[k]);
                }
                const bool up = za < zb;
                const double first = up ? lo : hi;
                const double second = up ? hi : lo;
                const long long firstIndex = up ? band - 1 : band;
                const long long secondIndex = up ? band : band - 1;
                const double below = std::min(za, zb), above = std::max(za, zb);
                if (std::isfinite(first) && below < first && first < above) {
                    piece.push_back(crossing(ids[k], ids[m], firstIndex));
                }
                if (std::isfinite(second) && below < second && second < above) {
                    piece.push_back(crossing(ids[k], ids[m], secondIndex));
                }
            }
            if (piece.size() < 3) {
                continue;
            }
            polys->InsertNextCell(static_cast<vtkIdType>(piece.size()), piece.data());
            values->InsertNextValue(static_cast<int>(band));
            used[static_cast<std::size_t>(band)] = 1;
        }
    }
    for (long long band = 0; band < n; ++band) {
        if (used[static_cast<std::size_t>(band)]) {
            const QColor c = colors.color(base + (band + 0.5) * a);
            bandColors->AddRGBPoint(static_cast<double>(band), c.redF(), c.greenF(), c.blueF());
        }
    }
    return finish();
}

// View ---------------------------------------------------------------------

class BirdEyeView::Impl {
public:
    std::unique_ptr<BirdEyeItem> item;
    bool moving = false;
    bool zooming = false;
    bool rotating = false;
    QCursor zoomCursor{QPixmap(QStringLiteral(":/libs/mvc/images/cursorZoom.png"))};
    QCursor moveCursor{QPixmap(QStringLiteral(":/libs/mvc/images/cursorMove.png"))};
    QCursor rotateCursor{QPixmap(QStringLiteral(":/libs/mvc/images/cursorRotate.png"))};
    vtkSmartPointer<vtkRenderer> renderer = vtkSmartPointer<vtkRenderer>::New();
    BirdEyeViewSetting setting;
    guimisc::colormapper::ElevationColorMapper* mapper = nullptr;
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
    applySetting();
    renderWindow()->Render();
}

void BirdEyeView::setTins(const tin::core::Tin& tin, const tin::core::Tin& reference)
{
    if (m_impl->item) {
        m_impl->renderer->RemoveActor(m_impl->item->view()->actor());
    }
    m_impl->item.reset(new BirdEyeItem(tin, reference));
    m_impl->renderer->AddActor(m_impl->item->view()->actor());
    applySetting();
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
    vtkPolyData* data = item->polyData();
    const int mode = s.colorMode.value();
    if (mode == BirdEyeViewSetting::SingleColor) {
        mapper->ScalarVisibilityOff();
        const QColor c = s.singleColor.value();
        actor->GetProperty()->SetColor(c.redF(), c.greenF(), c.blueF());
        mapper->SetInputData(data);
    } else if (mode == BirdEyeViewSetting::AddOrSub) {
        applyAddOrSubColors(data, mapper);
    } else if (mode == BirdEyeViewSetting::ColorMap) {
        const int mapMode = s.colorMapMode.value();
        if (mapMode == BirdEyeViewSetting::Continuous) {
            applyContinuousColorMap(data, mapper);
        } else if (mapMode == BirdEyeViewSetting::Discrete) {
            applyDiscreteColorMap(data, mapper);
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

void BirdEyeView::applyAddOrSubColors(vtkPolyData* data, vtkPolyDataMapper* mapper)
{
    const BirdEyeViewSetting& s = m_impl->setting;
    data->GetCellData()->SetActiveScalars("addorsub");
    auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
    addColor(colors, -1, s.addOrSubSubColor.value());
    addColor(colors, 0, s.addOrSubNormalColor.value());
    addColor(colors, 1, s.addOrSubAddColor.value());
    useScalars(mapper, colors, true);
    mapper->SetInputData(data);
}

void BirdEyeView::applyContinuousColorMap(vtkPolyData* data, vtkPolyDataMapper* mapper)
{
    data->GetPointData()->SetActiveScalars("elevation");
    auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
    if (m_impl->mapper) {
        for (const auto& entry : m_impl->mapper->colorMapper().colorMap()) {
            addColor(colors, entry.first, entry.second);
        }
    }
    useScalars(mapper, colors, false);
    mapper->SetInputData(data);
}

void BirdEyeView::applyDiscreteColorMap(vtkPolyData* data, vtkPolyDataMapper* mapper)
{
    auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
    const guimisc::colormapper::ColorMapper empty;
    vtkSmartPointer<vtkPolyData> bands =
        buildElevationBands(data, m_impl->setting.colorMapDistanceInterval.value(),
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
    case QEvent::MouseButtonDblClick: mousePressEvent(static_cast<QMouseEvent*>(e)); return true;
    case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(e)); return true;
    default: return QVTKOpenGLNativeWidget::event(e);
    }
}

void BirdEyeView::mousePressEvent(QMouseEvent* e)
{
    vtkRenderWindow* window = renderWindow();
    vtkRenderWindowInteractor* interactor = window ? window->GetInteractor() : nullptr;
    if (!interactor || !interactor->GetEnabled() || e->modifiers() != Qt::ControlModifier) {
        return;
    }
    const double ratio = devicePixelRatioF();
    interactor->SetEventInformationFlipY(static_cast<int>(e->x() * ratio), static_cast<int>(e->y() * ratio), 0, 0, 0,
                                         e->type() == QEvent::MouseButtonDblClick ? 1 : 0);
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
    if (!m_impl->moving && !m_impl->rotating && !m_impl->zooming) {
        return;
    }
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
    e->ignore();
}

} // namespace landforge
