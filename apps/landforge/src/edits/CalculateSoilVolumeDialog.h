#pragma once

#include "mvc/mousetools/SelectionHelper.h"
#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"

#include <QDialog>
#include <QPoint>

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace landforge {

// "Soil Volume Calculation": the cut and fill between the base TIN and the
// edited TIN, over the whole area or over a region drawn on the main view.
class CalculateSoilVolumeDialog : public QDialog {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::MainViewSelectionHelperBase;

    // Holds the drawn region; finishing shows the dialog again.
    class SelectionHelper : public mvc::mousetools::SelectionHelper {
    public:
        explicit SelectionHelper(QWidget* dialog);
        explicit SelectionHelper(SelectionHelper* previous);
        ~SelectionHelper() override;
        tin::core::Polygon* polygon() const { return m_polygon; }

    protected:
        void doFinishSelection(mvc::core::View* view) override;
        QWidget* m_dialog;
        tin::core::Polygon* m_polygon;
        QPoint m_pressPosition;
    };

    // Clicks add vertices, a trailing vertex follows the mouse, Escape
    // takes the last one back, Return or a double click finishes.
    class PolygonSelectionHelper : public SelectionHelper {
    public:
        PolygonSelectionHelper(SelectionHelper* previous, mvc::core::View* view);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        tin::core::Point2D m_lastPressPoint{0, 0, -1};
    };

    explicit CalculateSoilVolumeDialog(QWidget* parent);
    ~CalculateSoilVolumeDialog() override;

    QRadioButton* wholeRadioButton() const { return m_whole; }
    QRadioButton* selectedRegionRadioButton() const { return m_selected; }
    QPushButton* selectRegionButton() const { return m_selectRegion; }
    QPushButton* executeButton() const { return m_execute; }
    QTableWidget* tableWidget() const { return m_table; }

public slots:
    void applyRadioButtonState(QAbstractButton* button);
    void selectRegion();
    bool execute();
    void deleteMe();

private:
    mvc::core::View* parentView() const;
    // The region polygon of this dialog's helper in the view, or null.
    const tin::core::Polygon* region() const;
    bool calculate(double* first, double* second);
    void setResults(double first, double second);

    QRadioButton* m_whole;
    QRadioButton* m_selected;
    QButtonGroup* m_group;
    QPushButton* m_selectRegion;
    QPushButton* m_execute;
    QTableWidget* m_table;
};

} // namespace landforge
