#pragma once

#include <QPixmap>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

class QComboBox;
class QDomNode;
class QMdiSubWindow;
class QSpinBox;
class QToolBar;
class QXmlStreamWriter;
class v4Grid;

// The host's cross-section window: draws the node values of one line of a
// grid (a grid line of a structured grid or a polyline of nodes) against the
// distance along the line. A derived window supplies the grids.
class AbstractCrosssectionWindow : public QWidget {
    Q_OBJECT

public:
    // Grid-line direction: I is the line of nodes with i = index, J the line
    // of nodes with j = index.
    enum Direction { dirI = 0, dirJ = 1 };
    enum Mode { GridLineMode = 0, PolyLineMode = 1 };

    // Chooses the direction and index of the grid line.
    class Controller : public QWidget {
    public:
        explicit Controller(AbstractCrosssectionWindow* window);

        Direction targetDirection() const;
        int targetIndex() const;

    private:
        void setTarget(Direction direction, int index);
        // Limits the index to the nodes of the grid in the chosen direction.
        void setIndexCounts(int countI, int countJ);

        QComboBox* m_directionComboBox;
        QSpinBox* m_indexSpinBox;
        int m_counts[2] = {0, 0};
        bool m_updating = false;

        friend class AbstractCrosssectionWindow;
    };

    explicit AbstractCrosssectionWindow(QWidget* parent);
    ~AbstractCrosssectionWindow() override;

    Controller* controller() const;
    QToolBar* viewToolBar() const;
    QToolBar* displayToolBar() const;
    QWidget* graphicsView() const;
    QPixmap snapshot() const;

    Mode mode() const;
    // The nodes of the shown line in order; empty without a grid or with a
    // grid line off the grid.
    std::vector<std::int64_t> targetLine();
    // Shows a grid line (grid-line mode).
    void setTarget(Direction direction, int index);
    // Shows the line through the nodes (polyline mode).
    void setTargetLine(const std::vector<std::int64_t>& nodes);

    // Reads the value names of the grids again and fits the view.
    void setupDisplaySettings();
    // Node values of the grids: those of grid(), then those of additionalGrid()
    // with additionalGridPrefix() in front.
    QStringList valueNames();
    QString currentValueName() const;
    void setCurrentValueName(const QString& name);
    // (distance along the line, value) at the nodes of the shown line.
    std::vector<QPointF> currentValues();
    // The value range shown, as set by cameraFit().
    QRectF viewRect() const;

    virtual void loadFromProjectMainFile(const QDomNode& node);
    virtual void saveToProjectMainFile(QXmlStreamWriter& writer);

public slots:
    void cameraFit();

protected:
    virtual QMdiSubWindow* mdiSubWindow() const = 0;
    // The grid whose values are drawn; null when there is none.
    virtual v4Grid* grid() = 0;
    // A second grid of the same nodes whose values are offered too; may be null.
    virtual v4Grid* additionalGrid() = 0;
    virtual QString additionalGridPrefix() = 0;

private:
    void updateControllerRange();
    void handleTargetChange();

    class GraphicsView;

    Controller* m_controller;
    QToolBar* m_viewToolBar;
    QToolBar* m_displayToolBar;
    QComboBox* m_valueComboBox;
    GraphicsView* m_graphicsView;
    Mode m_mode = GridLineMode;
    std::vector<std::int64_t> m_polyLine;
    QRectF m_viewRect;
};
