#pragma once

// The controller of the imported survey points: the import command and the
// region dragged on the main view for a JPGIS import.

#include "mousetools/MainViewSelectionHelperT.h"
#include "points/CoordinatePointsGroupItem.h"

#include "mvc/core/ModelItemController.h"
#include "tin/core/Rect.h"

#include <QPoint>

#include <memory>

class QAction;
class QEventLoop;
class QMenu;
class QMouseEvent;
class QToolBar;

namespace landforge {

class CoordinatePointsGroupItemController : public mvc::core::ModelItemControllerT<CoordinatePointsGroupItem> {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::MainViewSelectionHelperBase;

    // Where a waiting import learns that the region selection ended.
    struct RegionWait {
        QEventLoop* loop = nullptr;
        tin::core::Rect region;
    };

    // The selection helper of the region.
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
