#pragma once

#include "../GuimiscExport.h"

#include <QWidget>

namespace guimisc {
namespace widget {

// Shows one widget of the caller's inside it; setting another one deletes
// the former.
class GUIMISC_EXPORT WidgetContainerWidget : public QWidget {
    Q_OBJECT

public:
    explicit WidgetContainerWidget(QWidget* parent = nullptr);
    ~WidgetContainerWidget() override;

    void setWidget(QWidget* widget);
    QWidget* widget() const;

private:
    QWidget* m_widget;
};

} // namespace widget
} // namespace guimisc
