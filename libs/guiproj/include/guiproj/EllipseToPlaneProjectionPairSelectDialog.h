#pragma once

#include "GuiprojExport.h"

#include <QDialog>

#include <memory>

namespace proj {
class ProjectionPair;
}

namespace guiproj {

class EllipseToPlaneProjectionPairBuilder;

// Picks one pair of the builder, or none ("(Not Specified)"), from a list
// filtered by the search text that the user types.
class GUIPROJ_EXPORT EllipseToPlaneProjectionPairSelectDialog : public QDialog {
    Q_OBJECT

public:
    explicit EllipseToPlaneProjectionPairSelectDialog(QWidget* parent);
    ~EllipseToPlaneProjectionPairSelectDialog() override;

    void setBuilder(const EllipseToPlaneProjectionPairBuilder* builder);
    // Null for none.
    void setProjectionPair(proj::ProjectionPair* pair);
    proj::ProjectionPair* projectionPair() const;

private slots:
    void updateList();
    void updateCurrent(int row);

private:
    // Wide enough for the longest caption, within most of the screen's width.
    void widenForCaptions();

    struct Form;
    std::unique_ptr<Form> m_form;
    const EllipseToPlaneProjectionPairBuilder* m_builder = nullptr;
    std::vector<proj::ProjectionPair*> m_shownPairs;
    proj::ProjectionPair* m_current = nullptr;
};

} // namespace guiproj
