/*
 * Implements the grid geometry on top of VTK point sets and the attribute arrays that belong to an
 * input grid. A grid is sized first, through setDimensions() or setNodes(); allocateAttributes()
 * then reads that size to create matching arrays. Resizing does not touch the arrays, so they have
 * to be allocated again afterwards.
 */
#include <stdexcept>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include "v4Grid.h"
#include "v4InputGrid.h"

v4Grid::~v4Grid() = default;

GridAttributeContainer::~GridAttributeContainer() = default;

// The height coordinate is dropped; only x and y are returned.
QPointF v4Grid2d::point2d(int index) const
{
    vtkPoints* points = vtkData()->data()->GetPoints();
    if (!points || index < 0 || index >= points->GetNumberOfPoints()) {
        throw std::out_of_range("invalid vector subscript");
    }
    double p[3];
    points->GetPoint(index, p);
    return QPointF(p[0], p[1]);
}

void v4Structured2dGrid::setDimensions(int i, int j)
{
    vtkStructuredGrid* data = vtkConcreteData()->concreteData();
    data->SetDimensions(i, j, 1);
    // The cast comes before the product, so large grids are multiplied in vtkIdType rather than
    // int. A 3 by 2 grid gets 6 points.
    data->GetPoints()->SetNumberOfPoints(static_cast<vtkIdType>(i) * j);
    for (vtkIdType k = 0; k < static_cast<vtkIdType>(i) * j; ++k) data->GetPoints()->SetPoint(k, 0, 0, 0);
    data->GetPoints()->Modified();
}

void v4Structured15dGridWithCrossSection::setNodes(const std::vector<QPointF>& nodes)
{
    vtkStructuredGrid* data = vtkConcreteData()->concreteData();
    data->SetDimensions(static_cast<int>(nodes.size()), 1, 1);
    data->GetPoints()->SetNumberOfPoints(static_cast<vtkIdType>(nodes.size()));
    for (size_t k = 0; k < nodes.size(); ++k) data->GetPoints()->SetPoint(k, nodes[k].x(), nodes[k].y(), 0);
    // SetPoint() does not mark the points as changed, so VTK has to be told explicitly.
    data->GetPoints()->Modified();
    // Discards all earlier cross sections, even if the number of nodes is unchanged.
    m_crossSections.assign(nodes.size(), v4Structured15dGridWithCrossSectionCrossSection());
}

v4InputGrid::v4InputGrid(std::unique_ptr<v4Grid> grid) : m_grid(std::move(grid)) {}

v4InputGrid::~v4InputGrid() = default;

// Returns the first match; addAttribute() does not reject duplicate names, so a later one of the
// same name is not found.
GridAttributeContainer* v4InputGrid::attribute(const std::string& name) const
{
    for (const auto& a : m_attributes) {
        if (a->name() == name) return a.get();
    }
    return nullptr;
}

void v4InputGrid::addAttribute(std::unique_ptr<GridAttributeContainer> attribute)
{
    m_attributes.push_back(std::move(attribute));
}

void v4InputGrid::allocateAttributes()
{
    vtkPointSet* data = m_grid->vtkData()->data();
    for (const auto& a : m_attributes) {
        const auto* array = dynamic_cast<const GridArrayAttributeContainer*>(a.get());
        // Attributes that are not arrays have no values per node or cell.
        if (!array) continue;
        const bool node = array->position() == GridArrayAttributeContainer::Node;
        vtkSmartPointer<vtkDataArray> values;
        // CreateDataArray() returns a reference owned by the caller. TakeReference() adopts it,
        // where a plain assignment would add another and leak the array.
        values.TakeReference(vtkDataArray::CreateDataArray(array->vtkType()));
        values->SetName(array->name().c_str());
        values->SetNumberOfTuples(node ? data->GetNumberOfPoints() : data->GetNumberOfCells());
        values->Fill(array->defaultValue());
        vtkDataSetAttributes* attributes = node ? static_cast<vtkDataSetAttributes*>(data->GetPointData())
                                                : static_cast<vtkDataSetAttributes*>(data->GetCellData());
        attributes->RemoveArray(array->name().c_str());
        attributes->AddArray(values);
    }
}
