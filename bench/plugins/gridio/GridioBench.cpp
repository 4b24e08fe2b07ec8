// LandXML export and legacy VTK import through the plug-ins, each against
// the plain library work it stands on, in the same run.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridReader.h>
#include <vtkUnstructuredGridWriter.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "GridExporterI.h"
#include "GridImporterI.h"
#include "guimisc/dialog/InformationDialog.h"
#include "v4InputGrid.h"

namespace {

// Created on first use and shared by the benchmarks for their files and settings. The directory is
// removed when the static is destroyed at normal process exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void ensureApp()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "gridio_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    // Set before the application and any settings object exist, so that settings are read and
    // written in the temporary folder and not in the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder().filePath("settings"));
    new QApplication(argc, argv);
    QCoreApplication::setOrganizationName("KelpaBench");
    QCoreApplication::setApplicationName("gridio_bench");
    // A dialog would wait for a click in an unattended run.
    guimisc::dialog::InformationDialog::setSuppressed("landxml_export", true);
}

// Loads a plug-in and returns its root object as Interface, or null when the library doesn't load
// or its root object doesn't implement Interface. The object stays with the plug-in, so callers
// must not delete it.
template <class Interface>
Interface* plugin(const char* library)
{
    ensureApp();
    static std::vector<std::unique_ptr<QPluginLoader>> loaders;
    // "landxmlgridsaver", for example, becomes lib/liblandxmlgridsaver.so below KELPA_BINARY_DIR.
    loaders.push_back(std::make_unique<QPluginLoader>(QString(KELPA_BINARY_DIR "/lib/lib%1.so").arg(library)));
    return qobject_cast<Interface*>(loaders.back()->instance());
}

// n x n nodes on a 1 m grid, two triangles per cell, with an elevation and a
// cell condition.
vtkSmartPointer<vtkUnstructuredGrid> triangleGrid(int n)
{
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    vtkNew<vtkPoints> points;
    // vtkPoints stores floats unless told otherwise.
    points->SetDataTypeToDouble();
    vtkNew<vtkDoubleArray> elevation;
    elevation->SetName("elevation");
    for (int j = 0; j < n; ++j) {
        // i runs fastest, so node (i, j) gets id j * n + i, which the cells below depend on.
        for (int i = 0; i < n; ++i) {
            points->InsertNextPoint(i, j, 0);
            elevation->InsertNextValue(0.001 * i * j);
        }
    }
    grid->SetPoints(points);
    grid->AllocateExact(2 * (n - 1) * (n - 1), 3);
    vtkNew<vtkIntArray> condition;
    condition->SetName("cellcondition");
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            // With n = 4, i = 1 and j = 2, a is 9: the lower triangle is 9, 10, 14 and the upper
            // one 9, 14, 13. Both run counter-clockwise and share the diagonal 9-14.
            const vtkIdType a = j * n + i;
            const vtkIdType lower[] = {a, a + 1, a + 1 + n};
            const vtkIdType upper[] = {a, a + 1 + n, a + n};
            grid->InsertNextCell(VTK_TRIANGLE, 3, lower);
            grid->InsertNextCell(VTK_TRIANGLE, 3, upper);
            // Cell data is matched to cells by position, so there is one value per triangle in the
            // order of insertion: the lower gets i % 7, the upper j % 5.
            condition->InsertNextValue(i % 7);
            condition->InsertNextValue(j % 5);
        }
    }
    grid->GetPointData()->AddArray(elevation);
    grid->GetCellData()->AddArray(condition);
    return grid;
}

// Peak memory growth of work run once in a forked child, in MB.
double childPeakGrowth(const std::function<void()>& work)
{
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        // Taken inside the child, so the memory inherited from the parent is subtracted from the
        // peak.
        const double base = bench::residentMegabytes();
        work();
        const double growth = bench::peakMegabytes() - base;
        if (write(channel[1], &growth, sizeof growth) != sizeof growth) _exit(1);
        // _exit skips static destructors. A normal exit would let the child remove the temporary
        // folder that the parent still uses.
        _exit(0);
    }
    double growth = -1;
    if (read(channel[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(channel[0]);
    close(channel[1]);
    // Reaps the child, so that no zombie process is left behind.
    waitpid(child, nullptr, 0);
    return growth;
}

// Exports 1,000,000 nodes and 2 * 999 * 999 = 1,996,002 triangles. Loading the plug-in and
// building the grid come before the loop and aren't timed. Each iteration writes to the same path,
// and the size is read after the last.
void BM_LandXmlExport(benchmark::State& state)
{
    auto* saver = plugin<GridExporterI>("landxmlgridsaver");
    v4InputGrid input(std::make_unique<v4Unstructured2dGrid>());
    // The copy shares the arrays of the temporary grid; VTK's reference counts keep them alive
    // once that grid is gone.
    input.grid()->vtkData()->data()->ShallowCopy(triangleGrid(1000));
    const QString path = folder().filePath("grid.xml");
    for (auto _ : state) {
        if (!saver->exportGrid(&input, path, "", nullptr, nullptr)) state.SkipWithError("export failed");
    }
    state.counters["file_MB"] = QFile(path).size() / 1048576.0;
}

// The same P and F elements from flat arrays with a plain stream writer.
void BM_PlainXmlWriter(benchmark::State& state)
{
    // Must equal the size given to triangleGrid in BM_LandXmlExport, or the two times no longer
    // compare.
    const int n = 1000;
    std::vector<double> xyz;
    std::vector<int> faces;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) xyz.insert(xyz.end(), {double(i), double(j), 0.001 * i * j});
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            // The same diagonal split as in triangleGrid, as zero-based indices, three to a
            // triangle.
            faces.insert(faces.end(), {a, a + 1, a + 1 + n, a, a + 1 + n, a + n});
        }
    }
    const QString path = folder().filePath("plain.xml");
    for (auto _ : state) {
        // Opened and destroyed within the iteration, so the final flush and close are timed too.
        // WriteOnly truncates what the previous iteration wrote.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&file);
        w.writeStartDocument("1.0");
        w.writeStartElement("LandXML");
        w.writeStartElement("Pnts");
        for (size_t i = 0; i < xyz.size() / 3; ++i) {
            w.writeStartElement("P");
            w.writeAttribute("id", QString::number(i + 1));
            // LandXML puts northing before easting, so y is written first. The second point (x =
            // 1, y = 0) gets id 2 and the text "0.000 1.000 0.000".
            w.writeCharacters(QString::number(xyz[3 * i + 1], 'f', 3) + ' ' + QString::number(xyz[3 * i], 'f', 3) +
                              ' ' + QString::number(xyz[3 * i + 2], 'f', 3));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement("Faces");
        for (size_t f = 0; f < faces.size(); f += 3) {
            // Shifted by one to match the ids of the P elements: the first face 0, 1, 1001 is
            // written as "1 2 1002".
            w.writeTextElement("F", QString::number(faces[f] + 1) + ' ' + QString::number(faces[f + 1] + 1) + ' ' +
                                        QString::number(faces[f + 2] + 1));
        }
        w.writeEndElement();
        // Also closes the LandXML element, which is still open here.
        w.writeEndDocument();
    }
}

// A binary legacy file of 1 000 000 triangles (708 x 708 nodes).
const std::string& vtkFile()
{
    // Written once, on the first call, and then shared by both import benchmarks, which call this
    // before their timed loops. The exact count is 2 * 707 * 707 = 999,698 triangles.
    static const std::string path = [] {
        const std::string p = folder().filePath("grid.vtk").toStdString();
        vtkNew<vtkUnstructuredGridWriter> writer;
        writer->SetInputData(triangleGrid(708));
        writer->SetFileName(p.c_str());
        writer->SetFileTypeToBinary();
        writer->Write();
        return p;
    }();
    return path;
}

void BM_VtkImport(benchmark::State& state)
{
    auto* reader = plugin<GridImporterI>("unstructuredgridvtkreader");
    const QString path = QString::fromStdString(vtkFile());
    // Each call fills a new input grid, so no run meets the data of an earlier one. Destroying
    // that grid is part of the timed work.
    auto import = [&] {
        v4InputGrid input(std::make_unique<v4Unstructured2dGrid>());
        using A = GridArrayAttributeContainer;
        // Names, locations and value types match the arrays that triangleGrid put into the file: a
        // double per node and an int per cell.
        input.addAttribute(std::make_unique<A>("elevation", A::Node, VTK_DOUBLE, 0));
        input.addAttribute(std::make_unique<A>("cellcondition", A::Cell, VTK_INT, 0));
        return reader->importGrid(&input, path, "", nullptr);
    };
    for (auto _ : state) {
        if (!import()) state.SkipWithError("import failed");
    }
    // One more import, run in a child after the timed loop. The plug-in is loaded by then, so its
    // loading doesn't count as growth.
    state.counters["peak_growth_MB"] = childPeakGrowth([&] { import(); });
}

// The baseline for BM_VtkImport: the same file read by VTK's own reader, without the plug-in or an
// input grid to fill.
void BM_VtkReaderAlone(benchmark::State& state)
{
    const std::string path = vtkFile();
    auto read = [&] {
        vtkNew<vtkUnstructuredGridReader> reader;
        reader->SetFileName(path.c_str());
        // VTK readers work on demand; without this call the output would still be empty.
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutput()->GetNumberOfCells());
    };
    for (auto _ : state) read();
    state.counters["peak_growth_MB"] = childPeakGrowth(read);
    state.counters["file_MB"] = QFile(QString::fromStdString(path)).size() / 1048576.0;
}

} // namespace

// Fixed iteration counts keep these long runs short. Either import benchmark can run alone through
// a filter, since vtkFile() creates the file for whichever asks first.
BENCHMARK(BM_VtkImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VtkReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LandXmlExport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainXmlWriter)->Unit(benchmark::kMillisecond)->Iterations(2);
