#pragma once

// The choice of the shapes to export when a geodata group holds both kinds.

#include "geodata/GeoDataGroupItemController.h"

#include <QDialog>

class QRadioButton;
class QWidget;

namespace landforge {

// Polygons or polylines, asked when a group holds both.
class GeoDataGroupItemController::ExportTypeSelectDialog : public QDialog {
public:
    explicit ExportTypeSelectDialog(QWidget* parent);
    ~ExportTypeSelectDialog() override;
    bool isPolylineSelected() const;

private:
    QRadioButton* m_polygon;
    QRadioButton* m_polyline;
};

} // namespace landforge
