#pragma once

#include "edits/GeoEditSurfaceItem.h"
#include "edits/GeoEditSurfaceItemControllerBase.h"
#include "edits/GeoEditSurfaceItemI.h"
#include "mousetools/PathEntranceSelectionHelperT.h"
#include "mousetools/PathPointSelectionHelperT.h"
#include "mousetools/PathPointsInRectangleSelectionHelperT.h"
#include "mousetools/PathTranslationSelectionHelperT.h"
#include "mousetools/PathWaitingSelectionHelperT.h"
#include "mousetools/VoidSelectionHelperT.h"

#include "mold/core/Mold.h"
#include "mvc/mousetools/SelectionHelper.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"
#include "tin/core/Tin.h"

#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QUndoCommand>

#include <memory>
#include <unordered_set>
#include <vector>

class QAction;

namespace landforge {

class GeoEditSurfaceGroupItemController;

// The line through a path vertex against which the guide measures the
// angle of the segment that starts there. Only its orientation matters.
struct ReferenceLine {
    tin::core::Point2D direction{0.0, 1.0, -1};
    bool userDefined = false;
};

// The controller of one path edit. Its selection helpers (the selection helpers
// below) reshape a working copy of the path; each change reaches the item
// as one undoable EditCommand, at once or, with "Batch Apply", when the
// user applies it. Changes that would conflict with newer edits of the
// group are refused.
class GeoEditSurfaceItemController : public GeoEditSurfaceItemControllerT<GeoEditSurfaceItem> {
    Q_OBJECT

public:
    using HelperBase = MainViewSelectionHelperBase;

    // The base of the selection helpers: the working path with its selection
    // (shared with the cross section's helpers), the reference lines and the
    // outline, and the hooks the shared helpers call.
    class SelectionHelper : public PathPointSelectionHelperT<GeoEditSurfaceItemController> {
    public:
        explicit SelectionHelper(GeoEditSurfaceItemController* controller);
        // Takes over the previous helper's working data.
        explicit SelectionHelper(SelectionHelper* previous);
        ~SelectionHelper() override;

        std::vector<ReferenceLine>& referenceLines() const { return *m_referenceLines; }
        std::vector<ReferenceLine>& savedReferenceLines() const { return *m_savedReferenceLines; }
        tin::core::Polygon& outline() const { return *m_outline; }

        void setSavedReferenceLines(const std::vector<ReferenceLine>& lines) { *m_savedReferenceLines = lines; }
        // The path and its default reference lines.
        void setPath(const std::vector<tin::core::Point>& points);
        void loadPathFromItem();
        // False, with a message, while a newer edit overlaps this one.
        bool mayEdit() const;
        // The item's path and the reference lines last applied.
        void revertToItem();
        ReferenceLine defaultReferenceLine(std::size_t k) const;
        void insertPathPoint(std::size_t a, const tin::core::Point& point);
        void removePathPoint(std::size_t a);
        void setPathPoint(std::size_t a, const tin::core::Point& point);
        void deleteSelectedPoints();
        void clearSelection(mvc::core::View* view);
        void rebuildOutline();

        void doFinishSelection(mvc::core::View* view) override;
        using HelperBase::finishSelection;

        // The path, outline and guide overlays every helper shows first.
        void addPathOverlays();
        static QPen selectionRectPen();
        static void refreshView(mvc::core::View* view);
        // A diamond of half-diagonal 3 around one selected vertex; the box
        // when it is wider and higher than 6, else a diamond around its
        // centre (world units).
        bool selectionHit(const tin::core::Rect& rect, const QPointF& world) const;
        // Clears the selection and reverts a pending batch edit.
        void escape(mvc::core::View* view);

    private:
        std::unique_ptr<std::vector<ReferenceLine>> m_referenceLines;
        std::unique_ptr<std::vector<ReferenceLine>> m_savedReferenceLines;
        std::unique_ptr<tin::core::Polygon> m_outline;
    };

    // Copies of a helper's path and reference lines; written back (and the
    // outline rebuilt) when it ends armed.
    class PathSnapshot {
    public:
        explicit PathSnapshot(SelectionHelper* helper);
        ~PathSnapshot();
        void setRestoreOnDestroy(bool restore) { m_restoreOnDestroy = restore; }

    private:
        SelectionHelper* m_helper;
        std::vector<tin::core::Point> m_path;
        std::vector<ReferenceLine> m_referenceLines;
        bool m_restoreOnDestroy = false;
    };

    class GuideMainViewHelper;

    // No helper; the item's path until the first press (which enters
    // editing unless a newer edit overlaps this one); the resting helper
    // (select, start drags, apply with Return or a double click, revert
    // with Escape).
    using VoidSelectionHelper = VoidSelectionHelperT<SelectionHelper>;
    using EntranceSelectionHelper = PathEntranceSelectionHelperT<SelectionHelper>;
    using WaitingSelectionHelper = PathWaitingSelectionHelperT<SelectionHelper>;

    // Drags the selected vertices; their elevations keep their height above
    // the ground under the edit.
    class TranslationSelectionHelper : public PathTranslationSelectionHelperT<SelectionHelper> {
    public:
        explicit TranslationSelectionHelper(SelectionHelper* previous);
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;

    protected:
        void moveVertex(std::size_t i, const QPointF& world, const QPointF& screen) override;
        void verticesMoved() override;
        HelperBase* finishTranslation(mvc::core::View* view) override;

    private:
        bool elevationAt(const tin::core::Point& p, double* e);
        // Null when the edited TIN has no triangles (warned).
        bool nearestTriangleVertexElevation(const QPoint& screen, double* e);

        std::vector<double> m_offsets;
        std::vector<bool> m_outsideAtStart;
        bool m_translationFailed = false;
        bool m_noElevation = false;
    };

    class AddPointSelectionHelper : public SelectionHelper {
    public:
        AddPointSelectionHelper(SelectionHelper* previous, mvc::core::View* view);
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;

    private:
        void setCandidate(const QPoint& pos, mvc::core::View* view);
        HelperBase* insert(const QPoint& pos, mvc::core::View* view);

        std::vector<tin::core::Point> m_preview;
        tin::core::Point m_candidate{0.0, 0.0, 0.0};
        std::size_t m_index = static_cast<std::size_t>(-1);
    };

    // The rubber band that toggles the vertices inside it.
    using PointsInRectangleSelectionHelper = PathPointsInRectangleSelectionHelperT<SelectionHelper>;

    // Picks the vertex whose reference line the user sets next.
    class ReferenceLineSelectionHelper : public SelectionHelper {
    public:
        explicit ReferenceLineSelectionHelper(SelectionHelper* previous);
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        std::size_t hoveredIndex() const { return m_hovered; }

    private:
        std::size_t m_hovered = 0;
        tin::core::Point m_vertex{0.0, 0.0, 0.0};
        tin::core::Point m_next{0.0, 0.0, 0.0};
        tin::core::Point2D m_direction{0.0, 1.0, -1};
        tin::core::Point m_armEnd{0.0, 0.0, 0.0};
    };

    // The reference line of one vertex follows the mouse until release.
    class ReferenceLineEditSelectionHelper : public SelectionHelper {
    public:
        ReferenceLineEditSelectionHelper(SelectionHelper* previous, std::size_t index);
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;

    private:
        std::size_t m_index;
        tin::core::Point m_vertex{0.0, 0.0, 0.0};
        tin::core::Point2D m_direction{0.0, 1.0, -1};
        double m_spacingAlong = 25.0;
        double m_spacingAcross = 25.0;
    };

    // Re-applies the edit with a new path, reference lines, closed flag and
    // mold. The first redo merges; undo and later redos swap the stored
    // triangles.
    class EditCommand : public QUndoCommand {
    public:
        EditCommand(const QString& text, const std::vector<tin::core::Point>& path, bool closed,
                    const QString& moldName, const mold::core::Mold& mold, GeoEditSurfaceItem* item,
                    const std::vector<ReferenceLine>& newLines, const std::vector<ReferenceLine>& oldLines);
        void redo() override;
        void undo() override;
        // Why the first redo did not apply the edit; the command shows no
        // message itself.
        struct Failure {
            bool critical = false;
            QString text;
        };

        bool applied() const { return m_applied; }
        const Failure& failure() const { return m_failure; }
        void setSkipNextRedo() { m_skipNextRedo = true; }

    private:
        void restoreState(const tin::core::Tin& a1, const tin::core::Tin& a2, const tin::core::Tin& r1,
                          const tin::core::Tin& r2, const std::vector<tin::core::Point>& path,
                          const std::vector<ReferenceLine>& lines, bool closed, const QString& moldName,
                          const mold::core::Mold& mold);
        // The first newer sibling that added a triangle the new merge would
        // remove, or null.
        GeoEditSurfaceItemI* editedOverlap() const;
        GeoEditSurfaceItemController* controller() const;

        GeoEditSurfaceItem* m_item;
        tin::core::Tin m_newAddedTin, m_oldAddedTin;
        tin::core::Tin m_newRemovedTin, m_oldRemovedTin;
        std::vector<tin::core::Point> m_newPath, m_oldPath;
        std::vector<ReferenceLine> m_newLines, m_oldLines;
        bool m_newClosed, m_oldClosed = false;
        QString m_newMoldName, m_oldMoldName;
        mold::core::Mold m_newMold, m_oldMold;
        bool m_applied = false;
        bool m_skipNextRedo = false;
        Failure m_failure;
    };

    explicit GeoEditSurfaceItemController(const GeoEditSurfaceItem* item);
    ~GeoEditSurfaceItemController() override;

    void addCustomMenuItems(QMenu* menu) override;

    SelectionHelper* helper() const;
    GeoEditSurfaceGroupItemController* groupController() const;
    bool batchApply() const;
    bool closed() const { return m_closed; }
    const mold::core::Mold& mold() const { return m_mold; }
    QString moldName() const { return m_moldName; }
    bool edited() const { return m_edited; }
    // edited := true; "Apply Edit" and "Revert Edit" enabled.
    void markEdited();
    void setPendingClosed(bool closed);
    void setPendingMold(const QString& name, const mold::core::Mold& mold);
    void pushEdit(const std::vector<tin::core::Point>& path);

    // The working path for the path table.
    std::vector<tin::core::Point>& path() const;
    void insertPathPoint(std::size_t a, const tin::core::Point& p);
    void removePathPoint(std::size_t a);
    void setPathPoint(std::size_t a, const tin::core::Point& p);

    QAction* addPointAction() const { return m_actions[0]; }
    QAction* deletePointsAction() const { return m_actions[1]; }
    QAction* editPathAction() const { return m_actions[2]; }
    QAction* closePathAction() const { return m_actions[3]; }
    QAction* replaceMoldAction() const { return m_actions[4]; }
    QAction* editMoldAction() const { return m_actions[5]; }
    QAction* editReferenceLinesAction() const { return m_actions[6]; }
    QAction* batchApplyAction() const { return m_actions[7]; }
    QAction* applyEditAction() const { return m_actions[8]; }
    QAction* revertEditAction() const { return m_actions[9]; }

    // Where a point at the screen position q goes into the path: 0 before
    // the first vertex, n after the last, i between vertices i-1 and i.
    static std::size_t nearestInsertionIndex(const std::vector<tin::core::Point>& path, const QPointF& q,
                                             const mvc::core::View* view);
    // Decimals of the guide labels: 5 with "developers/mode", else 2.
    static int guidePrecision();
    void installHelper(HelperBase* helper) { updateSelectionHelper(helper); }

public slots:
    void referenceLineSelect();
    void updateAuxiliaries();
    void revertBatchEdit();

private slots:
    void addPoint();
    void deletePoints();
    void showPathPropertyDialog();
    void showMoldPropertyDialog();
    void toggleClosePath();
    void replaceMold();
    void applyEdit();
    void toggleBatchApply(bool enabled);
    void revertEdit();
    void setBatchApplyEnabled(bool enabled);

private:
    void setEditActionsEnabled(bool enabled);
    // pushEdit of the working path unless "Batch Apply" is on; the outline
    // and the view follow.
    void applyPendingChange();
    mvc::core::View* mainView() const;

    bool m_closed;
    QString m_moldName;
    mold::core::Mold m_mold;
    bool m_edited = false;
    QAction* m_actions[10] = {};
};

} // namespace landforge
