#pragma once

#include "TinshpExport.h"

#include <QString>
#include <QVariant>
#include <QWizard>

#include <string>

namespace tin {
namespace core {
class Geometry;
} // namespace core
} // namespace tin

namespace tinshp {

// Two-page wizard shown before a shapefile import: where each item's name
// and value come from, and which records to import (all, those meeting a
// region, or rows picked in the attribute table). It loads the attribute
// table once, decoded by the locale codec, and imports nothing itself.
// For a numeric value type, a value field that holds anything but numbers
// is refused with a warning before the user can go on.
class TINSHP_EXPORT ShpImportSettingWizard : public QWizard {
    Q_OBJECT

public:
    enum NameSetting : int { NameLoad = 0, NameAuto = 1 };
    enum ValueSetting : int { ValueLoad = 0, ValueSpecify = 1 };
    // Kind of value the caller imports: enumerations take integers, reals
    // any number, none anything.
    enum ValueType : int { ValueNone = 0, ValueEnumeration = 1, ValueReal = 2 };

    class ValueSettingPage;
    class ItemSettingPage;

    ShpImportSettingWizard(const std::string& shpFileName, QWidget* parent);
    ~ShpImportSettingWizard() override;

    NameSetting nameSetting() const;
    // Field index of the name column box; -1 when the table has no fields.
    int nameIndex() const;
    ValueSetting valueSetting() const;
    int valueIndex() const;
    // The loaded cell; a null variant outside the loaded table.
    QVariant getValue(int record, int column) const;
    // Whether the record is to be imported. The rows picked in the table are
    // taken at the first call and kept.
    bool isTarget(int record, tin::core::Geometry* geometry);
    // The region fields, each bound rounded outward to a power of ten near a
    // thousandth of the region's larger side, so that the fields show a
    // few digits and the region still holds the one given.
    void setDefaultRegion(double xMin, double xMax, double yMin, double yMax);
    void setValueSpecifyWidget(QWidget* widget);
    void setValueType(ValueType type);
    QString codecName() const;

protected:
    bool validateCurrentPage() override;

private slots:
    void updateTables();

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace tinshp
