#pragma once

#include "geodata/GeoDataGroupItem.h"

#include <QDialog>
#include <QVariant>

class QWidget;

namespace guimisc {
namespace widget {
class WidgetContainerWidget;
}
} // namespace guimisc

namespace landforge {

// The dialog around a value editor; with cancel disabled only OK ends it.
class GeoDataGroupValueEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit GeoDataGroupValueEditDialog(QWidget* parent);
    ~GeoDataGroupValueEditDialog() override;

    // Takes ownership of the editor (a QWidget as well).
    void setWidget(GeoDataGroupValueEditWidget* widget);
    void setValue(const QVariant& value);
    QVariant value() const;
    void disableCancel();

public slots:
    void reject() override;

private:
    GeoDataGroupValueEditWidget* m_widget = nullptr;
    bool m_cancelDisabled = false;
    guimisc::widget::WidgetContainerWidget* m_container;
};

} // namespace landforge
