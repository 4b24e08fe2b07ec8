/*
 * Writes the nodes of a 2-D grid as numbered points and its cells as triangles of one LandXML
 * surface. exportGrid hands guardedExport two callbacks that share the data pointer: the first
 * sets it and runs checkFinite, the second warns the user, writes the document head through
 * LandXmlUtil and calls writeSurface. Both checkFinite and writeSurface get the heights from
 * elevationArray, so the values checked are the ones written.
 */
#include "LandXmlGridSaver.h"

#include <QDir>
#include <QIODevice>
#include <QXmlStreamWriter>
#include <cmath>
#include <stdexcept>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>

#include "ExportGuard.h"
#include "InformationDialog.h"
#include "LandXmlUtil.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "v4InputGrid.h"

namespace {

using guimisc::exception::QStringRuntimeError;

// The last point array named "elevation" in any case, when it holds numbers.
vtkDataArray* elevationArray(vtkPointData* data)
{
    vtkDataArray* source = nullptr;
    // The loop does not stop at a match, so a later array of the name replaces an earlier one,
    // even with null when it holds no numbers.
    for (int i = 0; i < data->GetNumberOfArrays(); ++i) {
        vtkAbstractArray* array = data->GetAbstractArray(i);
        if (!array || !array->GetName() || QString(array->GetName()).toLower() != "elevation") continue;
        source = vtkDataArray::SafeDownCast(array);
    }
    // A null result is no error: the callers then take 0 as the elevation of every node.
    return source && source->GetNumberOfTuples() >= data->GetNumberOfTuples() ? source : nullptr;
}

QString shown(double value) { return QString::number(value, 'g', 15); }

// Refuses a grid with a node whose position or elevation is not finite,
// naming the first one by its point id.
void checkFinite(vtkPointSet* data)
{
    vtkDataArray* elevation = elevationArray(data->GetPointData());
    double p[3];
    for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
        data->GetPoint(i, p);
        // The third coordinate of the point is neither checked here nor written later; the height
        // comes from the array alone.
        const double z = elevation ? elevation->GetComponent(i, 0) : 0.0;
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(z)) continue;
        throw QStringRuntimeError(LandXmlGridSaver::tr("Node %1 is not finite: x %2, y %3, elevation %4.")
                                      .arg(i + 1)
                                      .arg(shown(p[0]))
                                      .arg(shown(p[1]))
                                      .arg(shown(z)));
    }
}

void writeSurface(QXmlStreamWriter& w, vtkPointSet* data)
{
    w.writeStartElement("Surfaces");
    w.writeStartElement("Surface");
    w.writeAttribute("name", "grid");
    w.writeStartElement("Definition");
    w.writeAttribute("surfType", "TIN");

    vtkDataArray* elevation = elevationArray(data->GetPointData());
    w.writeStartElement("Pnts");
    double p[3];
    for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
        data->GetPoint(i, p);
        const double z = elevation ? elevation->GetComponent(i, 0) : 0.0;
        w.writeStartElement("P");
        // Ids count from 1 and are what the faces refer to, so this offset and the one in face
        // must change together.
        w.writeAttribute("id", QString::number(i + 1));
        // LandXML puts northing before easting, hence y before x: x 1234.5678, y 10 and elevation
        // 2 give "10.000 1234.568 2.000".
        w.writeCharacters(QString::number(p[1], 'f', 3) + ' ' + QString::number(p[0], 'f', 3) + ' ' +
                          QString::number(z, 'f', 3));
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement("Faces");
    vtkNew<vtkIdList> ids;
    auto face = [&](vtkIdType a, vtkIdType b, vtkIdType c) {
        w.writeTextElement("F", QString::number(a + 1) + ' ' + QString::number(b + 1) + ' ' + QString::number(c + 1));
    };
    for (vtkIdType c = 0; c < data->GetNumberOfCells(); ++c) {
        data->GetCellPoints(c, ids);
        // Cells with neither three nor four points give no face.
        if (ids->GetNumberOfIds() == 3) {
            face(ids->GetId(0), ids->GetId(1), ids->GetId(2));
        } else if (ids->GetNumberOfIds() == 4) {
            // Splits the quadrilateral along the diagonal from its first to its third point,
            // keeping the turning sense. Point ids 10, 11, 21, 20 give the faces "11 12 22" and
            // "11 22 21".
            face(ids->GetId(0), ids->GetId(1), ids->GetId(2));
            face(ids->GetId(0), ids->GetId(2), ids->GetId(3));
        }
    }
    w.writeEndElement();

    w.writeEndElement(); // Definition
    w.writeEndElement(); // Surface
    w.writeEndElement(); // Surfaces
}

} // namespace

LandXmlGridSaver::~LandXmlGridSaver() = default;

QString LandXmlGridSaver::caption() const { return tr("LandXml file"); }

bool LandXmlGridSaver::isGridTypeSupported(int gridType) const
{
    return gridType == GRIDTYPE_STRUCTURED2D || gridType == GRIDTYPE_UNSTRUCTURED2D;
}

QStringList LandXmlGridSaver::fileFilters() const { return QStringList() << QObject::tr("LandXml files (*.xml)"); }

bool LandXmlGridSaver::exportGrid(v4InputGrid* grid, const QString& fileName, const QString& /*selectedFilter*/,
                                  CoordinateSystem* cs, QWidget* parent)
{
    // A grid with a node that is not finite is refused before the file is
    // opened (and before the warning).
    vtkPointSet* data = nullptr;
    return guardedExport(
        fileName, parent, "LandXmlGridSaver", true,
        [&] {
            // Kept for the second callback, which guardedExport runs only after this one has
            // returned without an exception.
            data = grid->grid()->vtkData()->data();
            checkFinite(data);
        },
        [&](QIODevice* file) {
            InformationDialog::warning(parent, tr("Warning"),
                                       tr("LandXml files export only elevation defined at grid nodes as attributes."),
                                       "landxml_export");
            QXmlStreamWriter w(file);
            w.writeStartDocument("1.0");
            LandXmlUtil::writeStartLandXml(&w);
            LandXmlUtil::writeProjectForMlit(&w, "grid");
            LandXmlUtil::writeApplication(&w);
            LandXmlUtil::writeCoordinateSystem(&w, cs);
            LandXmlUtil::writeUnits(&w);
            writeSurface(w, data);
            // Also closes the elements that are still open at this point.
            w.writeEndDocument();
            // The writer never resets its error state, so one test at the end covers all writes
            // before it.
            if (w.hasError()) throw std::runtime_error(file->errorString().toStdString());
        });
}
