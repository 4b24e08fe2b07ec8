#pragma once

// The imported survey points of a create-mode project: the group item with
// the import of JPGIS GML and text point files (and the region dragged on
// the main view). The imported point items are in CoordinatePointsItem.h.

#include "mousetools/MainViewSelectionHelperT.h"
#include "points/CoordinatePointsBaseItem.h"

#include "guimisc/xml/StringContainer.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "tin/core/Rect.h"

#include <QCoreApplication>
#include <QDialog>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <memory>

class QAction;
class QEventLoop;
class QSpinBox;

namespace landforge {

class CoordinatePointsItem;

class CoordinatePointsGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    // The import of one file into a new, detached point item.
    class ImportUtil {
        Q_DECLARE_TR_FUNCTIONS(CoordinatePointsGroupItem::ImportUtil)

    public:
        // The filters: all, JPGIS ZIP, JPGIS XML, tpo.
        static const QStringList& filters();
        // The new item, or null when the file gave no points or the user
        // cancelled. Reader failures throw.
        static CoordinatePointsItem* importFile(CoordinatePointsGroupItem* group, const QString& path,
                                                const QString& selectedFilter);
    };

    explicit CoordinatePointsGroupItem(mvc::core::ModelItem* parent);
    ~CoordinatePointsGroupItem() override;

    QString itemTypeName() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemController* buildController() const override;
};

class CoordinatePointsGroupItemController : public mvc::core::ModelItemControllerT<CoordinatePointsGroupItem> {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::MainViewState;

    // Where a waiting import learns that the region selection ended.
    struct RegionWait {
        QEventLoop* loop = nullptr;
        tin::core::Rect region;
    };

    // The region selection state.
    class SelectionHelper : public MainViewSelectionHelperT<CoordinatePointsGroupItemController> {
    public:
        explicit SelectionHelper(CoordinatePointsGroupItemController* controller);
        explicit SelectionHelper(const SelectionHelper* previous);
        ~SelectionHelper() override;

        QPoint pressPosition;
        tin::core::Rect dataRegion;
        tin::core::Rect selectedRegion;
        bool selecting = false;
        std::shared_ptr<RegionWait> wait;
    };

    class VoidSelectionHelper : public SelectionHelper {
    public:
        using SelectionHelper::SelectionHelper;
        explicit VoidSelectionHelper(const SelectionHelper* previous);
    };

    // Drags the region to import; the release ends the selection.
    class RectangleSelectionHelper : public SelectionHelper {
    public:
        explicit RectangleSelectionHelper(const SelectionHelper* previous);
        ~RectangleSelectionHelper() override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        bool m_pressed = false;
    };

    explicit CoordinatePointsGroupItemController(const CoordinatePointsGroupItem* item);
    ~CoordinatePointsGroupItemController() override;

    void addCustomMenuItems(QMenu* menu) override;
    void addToolBarButtons(QToolBar* toolBar) override;
    void appendAddActionToMenu(QMenu* menu) const override;

    SelectionHelper* currentSelectionHelper() const;
    void installSelectionHelper(SelectionHelper* helper);
    // Waits, with input only for the main view, until the region helper is
    // replaced (the release) or Escape is pressed; returns the dragged
    // region (invalid for a click), or false after Escape.
    bool waitForRegion(tin::core::Rect* region);

    QAction* importAction() const;

public slots:
    void importData();

private:
    QAction* m_importAction;
    QAction* m_addAction;
    QAction* m_deleteAllAction;
    std::shared_ptr<RegionWait> m_wait;
};

} // namespace landforge
