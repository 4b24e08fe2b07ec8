#pragma once

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"

#include <QComboBox>
#include <QDialog>
#include <QPair>
#include <QVariant>
#include <QWidget>

#include <set>
#include <vector>

class QLabel;

namespace guimisc {
namespace widget {
class RealNumberEditWidget;
class WidgetContainerWidget;
} // namespace widget
} // namespace guimisc

namespace landforge {

class GeoDataPolygonItem;
class GeoDataPolylineItem;

// The editor of one polygon value; implemented by the group's widgets.
class GeoDataGroupValueEditWidget {
public:
    virtual ~GeoDataGroupValueEditWidget();
    virtual QVariant value() const = 0;
    virtual void setValue(const QVariant& value) = 0;
};

// A folder of geodata polygons and polylines with a fixed name key and the
// kind of value its polygons carry. Items added by the user or an import go
// to the front; the group names their data files "geodata%1.dat" by position
// at every save.
class GeoDataGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    enum ValueType { ValueNone = 0, ValueEnumeration = 1, ValueReal = 2 };
    using ValueList = std::vector<QPair<int, QString>>;

    class EnumValueEditWidget : public QComboBox, public GeoDataGroupValueEditWidget {
    public:
        explicit EnumValueEditWidget(const ValueList& values);
        ~EnumValueEditWidget() override;
        QVariant value() const override;
        void setValue(const QVariant& value) override;

    private:
        std::vector<int> m_values;
    };

    class RealValueEditWidget : public QWidget, public GeoDataGroupValueEditWidget {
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

    GeoDataGroupItem(const QString& name, const QString& caption, mvc::core::ModelItem* parent);
    GeoDataGroupItem(const QString& name, const QString& caption, const QString& unit, mvc::core::ModelItem* parent);
    GeoDataGroupItem(const QString& name, const QString& caption, const ValueList& values,
                     mvc::core::ModelItem* parent);
    ~GeoDataGroupItem() override;

    const QString& name() const;
    int valueType() const;
    // A new editor for the value kind, without parent (the caller owns it);
    // null for a group without value.
    GeoDataGroupValueEditWidget* buildValueEditWidget() const;
    void countItems(int* polygons, int* polylines) const;
    // A new item under this group, not yet one of its children.
    GeoDataPolygonItem* createPolygonItem(const QString& caption);
    GeoDataPolylineItem* createPolylineItem(const QString& caption);
    // "Polygon%1" / "Polyline%1" with the first n from 1 whose text no child
    // carries; taken, when given, stands for the children's captions.
    QString newPolygonName(const std::set<QString>* taken = nullptr) const;
    QString newPolylineName(const std::set<QString>* taken = nullptr) const;
    // Marks the project modified (an import that pushes no command).
    void markModified();

    QString itemTypeName() const override;

signals:
    void geoDataPolylineChanged();

private:
    void init(const QString& name, int valueType);
    QString newName(const QString& pattern, const std::set<QString>* taken) const;
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    QString m_name;
    int m_valueType = ValueNone;
    QString m_unit;
    ValueList m_values;
};

// The group draws nothing itself; its items draw themselves.
class GeoDataGroupItemView : public mvc::core::ModelItemViewT<GeoDataGroupItem> {
public:
    explicit GeoDataGroupItemView(const GeoDataGroupItem* item);
    ~GeoDataGroupItemView() override;
};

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
