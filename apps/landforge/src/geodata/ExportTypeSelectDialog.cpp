/*
 * Builds a small dialog that asks for polygons or polylines, with all widgets made in the
 * constructor and owned by their parents. OK and Cancel only set the dialog's result; the choice
 * is read afterwards through isPolylineSelected(), which also answers after Cancel, so the result
 * has to be checked first.
 */
#include "geodata/ExportTypeSelectDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace landforge {

GeoDataGroupItemController::ExportTypeSelectDialog::ExportTypeSelectDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GeoDataGroupItemController_ExportTypeSelectDialog"));
    resize(268, 146);
    setWindowTitle(tr("Select Export Data Type"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto label = new QLabel(tr("Please select the type of data to be exported."), this);
    label->setObjectName(QStringLiteral("selectlabel"));
    layout->addWidget(label);
    auto box = new QGroupBox(tr("Type"), this);
    box->setObjectName(QStringLiteral("typeGroupBox"));
    auto boxLayout = new QVBoxLayout(box);
    boxLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_polygon = new QRadioButton(tr("Polygon"), box);
    m_polygon->setObjectName(QStringLiteral("polygonRadioButton"));
    // One button is checked from the start, so there is no state without a choice, and confirming
    // at once means polygons.
    m_polygon->setChecked(true);
    m_polyline = new QRadioButton(tr("Polyline"), box);
    m_polyline->setObjectName(QStringLiteral("polylineRadioButton"));
    boxLayout->addWidget(m_polygon);
    boxLayout->addWidget(m_polyline);
    layout->addWidget(box);
    layout->addItem(new QSpacerItem(20, 2, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GeoDataGroupItemController::ExportTypeSelectDialog::~ExportTypeSelectDialog() = default;

// Asking one button is enough because radio buttons in the same box exclude each other. A third
// button would be taken for polylines here.
bool GeoDataGroupItemController::ExportTypeSelectDialog::isPolylineSelected() const { return !m_polygon->isChecked(); }

} // namespace landforge
