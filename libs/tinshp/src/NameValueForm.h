#pragma once

// Widgets shared by the wizard's first page and the import setting dialog:
// the "Name" and "Value" groups and the attribute table preview.

#include <QList>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace guimisc {
namespace widget {
class WidgetContainerWidget;
} // namespace widget
} // namespace guimisc

namespace tinshp {
namespace detail {

struct NameValueGroups {
    QGroupBox* nameGroupBox = nullptr;
    QRadioButton* nameLoadRadioButton = nullptr;
    QComboBox* nameComboBox = nullptr;
    QRadioButton* nameAutoRadioButton = nullptr;
    QGroupBox* valueGroupBox = nullptr;
    QRadioButton* valueLoadRadioButton = nullptr;
    QComboBox* valueComboBox = nullptr;
    QRadioButton* valueSpecifyRadioButton = nullptr;
    guimisc::widget::WidgetContainerWidget* valueEditWidgetContainer = nullptr;

    // Builds both groups into column, their texts translated in context.
    void build(QWidget* parent, QVBoxLayout* column, const char* context);
    // Every label into both column boxes (both then stand at the first).
    void setLabels(const QStringList& labels);
};

// An attribute table that cannot be edited.
QTableWidget* newAttributeTable(QWidget* parent, const char* objectName);
void setTableLabels(QTableWidget* table, const QStringList& labels);
void setTableRows(QTableWidget* table, const QList<QList<QVariant>>& rows);

} // namespace detail
} // namespace tinshp
