#pragma once

#include <QPointF>
#include <memory>
#include <vector>

#include "vtkPointSetExtended.h"

// Host grid-type codes.
enum v4GridType : int {
    GRIDTYPE_15D_WITH_CROSSSECTION = 3,
    GRIDTYPE_STRUCTURED2D = 4,
    GRIDTYPE_UNSTRUCTURED2D = 5,
};

// A host grid over its VTK data set.
class v4Grid {
public:
    virtual ~v4Grid();
    virtual int gridType() const = 0;
    vtkPointSetExtended* vtkData() const { return m_data.get(); }

protected:
    explicit v4Grid(vtkPointSetExtended* data) : m_data(data) {}

private:
    std::unique_ptr<vtkPointSetExtended> m_data;
};

class v4Grid2d : public v4Grid {
public:
    // Plan position of node index; std::out_of_range for an index off the grid.
    QPointF point2d(int index) const;

protected:
    using v4Grid::v4Grid;
};

template <class V>
class v4Grid2dT : public v4Grid2d {
public:
    V* vtkConcreteData() const { return static_cast<V*>(vtkData()); }

protected:
    v4Grid2dT() : v4Grid2d(new V()) {}
};

class v4Structured2dGrid : public v4Grid2dT<vtkStructuredGridExtended2d> {
public:
    int gridType() const override { return GRIDTYPE_STRUCTURED2D; }
    // Resizes the grid to i by j nodes (points at the origin).
    void setDimensions(int i, int j);
};

class v4Unstructured2dGrid : public v4Grid2dT<vtkUnstructuredGridExtended2d> {
public:
    int gridType() const override { return GRIDTYPE_UNSTRUCTURED2D; }
};

// A surveyed cross section: altitude points (position along the section, height).
class v4Structured15dGridWithCrossSectionCrossSection {
public:
    std::vector<QPointF>& altitudeInfo() { return m_altitudes; }
    const std::vector<QPointF>& altitudeInfo() const { return m_altitudes; }

private:
    std::vector<QPointF> m_altitudes;
};

// A line of nodes, one cross section per node.
class v4Structured15dGridWithCrossSection : public v4Grid2dT<vtkStructuredGridExtended2d> {
public:
    int gridType() const override { return GRIDTYPE_15D_WITH_CROSSSECTION; }
    // Sets the nodes and one empty cross section per node.
    void setNodes(const std::vector<QPointF>& nodes);
    std::vector<v4Structured15dGridWithCrossSectionCrossSection>& crossSections() { return m_crossSections; }
    const std::vector<v4Structured15dGridWithCrossSectionCrossSection>& crossSections() const
    {
        return m_crossSections;
    }

private:
    std::vector<v4Structured15dGridWithCrossSectionCrossSection> m_crossSections;
};
