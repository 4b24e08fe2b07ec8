#pragma once

// The overlays of the cross-section profile, mold detail and georeference
// views: the figures of the main view instantiated for each view type, and
// the slope annotations of the profile and mold views. The views themselves
// are declared only; their users include them.

#include "draw/ViewHelpersT.h"

#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QPointF>

namespace landforge {

class CrossSectionLhView;
class DetailView;
class GeoreferenceView;
class MoldItem;

// One row of a cross section's L-H table.
struct CrossSectionLhTableRow {
    bool enabled = true;
    double l = 0;
    double h = 0;
};

using CrossSectionLhViewHelper = guimisc::helper::ViewHelperT<CrossSectionLhView>;
using MoldDetailViewHelperI = guimisc::helper::ViewHelperT<DetailView>;
using GeoreferenceViewHelper = guimisc::helper::ViewHelperT<GeoreferenceView>;

using PointsCrossSectionLhViewHelper = PointsViewHelperT<CrossSectionLhView, QPointF>;
using PolygonCrossSectionLhViewHelper = PolygonViewHelperT<CrossSectionLhView>;
using PolylineCrossSectionLhViewHelper = PolylineViewHelperT<CrossSectionLhView, QPointF>;
using RectCrossSectionLhViewHelper = RectViewHelperT<CrossSectionLhView>;
using TextCrossSectionLhViewHelper = TextViewHelperT<CrossSectionLhView, QPointF>;
using SlopeCrossSectionLhViewHelper = SlopeViewHelperT<CrossSectionLhView, true>;
using MultipleSlopeCrossSectionLhViewHelper = MultipleSlopeRowsViewHelperT<CrossSectionLhView, CrossSectionLhTableRow>;

using PointsMoldDetailViewHelper = PointsViewHelperT<DetailView, QPointF>;
using PolygonMoldDetailViewHelper = PolygonViewHelperT<DetailView>;
using PolylineMoldDetailViewHelper = PolylineViewHelperT<DetailView, QPointF>;
using RectMoldDetailViewHelper = RectViewHelperT<DetailView>;
using TextMoldDetailViewHelper = TextViewHelperT<DetailView, QPointF>;
using SlopeMoldDetailViewHelper = SlopeViewHelperT<DetailView, false>;
using MultipleSlopeMoldDetailViewHelper = MultipleSlopeMoldViewHelperT<DetailView, MoldItem>;

using PointsGeoreferenceViewHelper = PointsViewHelperT<GeoreferenceView, QPointF>;
using PolygonGeoreferenceViewHelper = PolygonViewHelperT<GeoreferenceView>;
using RectGeoreferenceViewHelper = RectViewHelperT<GeoreferenceView>;

} // namespace landforge
