#pragma once

// The editors of a polygon's value that a geodata group builds: a list of
// named values, or a real number with its unit.

#include "geodata/GeoDataGroupItem.h"

#include <QComboBox>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

class QLabel;

namespace guimisc {
namespace widget {
class RealNumberEditWidget;
}
} // namespace guimisc

namespace landforge {

class GeoDataGroupItem::EnumValueEditWidget : public QComboBox, public GeoDataGroupValueEditWidget {
public:
    explicit EnumValueEditWidget(const ValueList& values);
    ~EnumValueEditWidget() override;
    QVariant value() const override;
    void setValue(const QVariant& value) override;

private:
    std::vector<int> m_values;
};

class GeoDataGroupItem::RealValueEditWidget : public QWidget, public GeoDataGroupValueEditWidget {
public:
    explicit RealValueEditWidget(const QString& unit);
    ~RealValueEditWidget() override;
    QVariant value() const override;
    void setValue(const QVariant& value) override;
    QString unitText() const;

private:
    guimisc::widget::RealNumberEditWidget* m_edit;
    QLabel* m_unit;
};

} // namespace landforge
