/*
 * Implements the two editors for a polygon's value: a combo box that turns the chosen entry into
 * its number, and a real number field with a unit label. Both are created without a parent, so
 * whoever builds one must delete it or give it a parent.
 */
#include "geodata/GeoDataGroupValueEditWidgets.h"

#include "guimisc/widget/RealNumberEditWidget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace landforge {

GeoDataGroupItem::EnumValueEditWidget::EnumValueEditWidget(const ValueList& values) : QComboBox(nullptr)
{
    for (const auto& v : values) {
        addItem(v.second);
        // Kept in step with the entries: the number at index i belongs to the text at index i.
        m_values.push_back(v.first);
    }
}

GeoDataGroupItem::EnumValueEditWidget::~EnumValueEditWidget() = default;

QVariant GeoDataGroupItem::EnumValueEditWidget::value() const
{
    // The index is -1 when nothing is selected, as in an empty list; the value is then 0.
    const int i = currentIndex();
    return QVariant(i >= 0 && i < static_cast<int>(m_values.size()) ? m_values[i] : 0);
}

void GeoDataGroupItem::EnumValueEditWidget::setValue(const QVariant& value)
{
    // Text converts too: with the numbers 10 and 20, "20" selects the second entry. An unknown 7
    // selects the first, so value then returns 10.
    const int v = value.toInt();
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i] == v) {
            setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
    setCurrentIndex(0);
}

GeoDataGroupItem::RealValueEditWidget::RealValueEditWidget(const QString& unit) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("GeoDataGroupItem_RealValueEditWidget"));
    resize(139, 38);
    setWindowTitle(tr("Form"));
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_edit = new guimisc::widget::RealNumberEditWidget(this);
    m_edit->setObjectName(QStringLiteral("realEdit"));
    m_unit = new QLabel(tr("m"), this);
    m_unit->setObjectName(QStringLiteral("unitLabel"));
    layout->addWidget(m_edit);
    layout->addWidget(m_unit);
    m_unit->setText(unit);
}

GeoDataGroupItem::RealValueEditWidget::~RealValueEditWidget() = default;

QVariant GeoDataGroupItem::RealValueEditWidget::value() const { return QVariant(m_edit->value()); }

void GeoDataGroupItem::RealValueEditWidget::setValue(const QVariant& value) { m_edit->setValue(value.toDouble()); }

QString GeoDataGroupItem::RealValueEditWidget::unitText() const { return m_unit->text(); }

} // namespace landforge
