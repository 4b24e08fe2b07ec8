#include "VtkGridImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vtkCallbackCommand.h>
#include <vtkCellData.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <vtkSmartPointer.h>
#include <vtkPointData.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridReader.h>
#include <vtkUnstructuredGridReader.h>

#include "Umbo.h"
#include "guimisc/FileDeleter.h"
#include "v4InputGrid.h"

namespace {

// Counts the errors and warnings that VTK reports while it lives, those of
// the object through its events and all others through the output window,
// which passes them on to the window it replaces.
class ProblemCounter {
public:
    explicit ProblemCounter(vtkObject* object) : m_previous(vtkOutputWindow::GetInstance())
    {
        m_callback->SetClientData(&m_window->count);
        m_callback->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
        object->AddObserver(vtkCommand::ErrorEvent, m_callback);
        object->AddObserver(vtkCommand::WarningEvent, m_callback);
        m_window->previous = m_previous;
        vtkOutputWindow::SetInstance(m_window);
    }
    ~ProblemCounter() { vtkOutputWindow::SetInstance(m_previous); }
    int count() const { return m_window->count; }

private:
    class CountingWindow : public vtkOutputWindow {
    public:
        static CountingWindow* New() { return new CountingWindow; }
        void DisplayErrorText(const char* text) override { pass(text, &vtkOutputWindow::DisplayErrorText); }
        void DisplayWarningText(const char* text) override { pass(text, &vtkOutputWindow::DisplayWarningText); }
        void DisplayGenericWarningText(const char* text) override
        {
            pass(text, &vtkOutputWindow::DisplayGenericWarningText);
        }
        int count = 0;
        vtkSmartPointer<vtkOutputWindow> previous;

    private:
        void pass(const char* text, void (vtkOutputWindow::*display)(const char*))
        {
            ++count;
            if (previous) (previous.Get()->*display)(text);
        }
    };

    vtkSmartPointer<vtkOutputWindow> m_previous;
    vtkNew<CountingWindow> m_window;
    vtkNew<vtkCallbackCommand> m_callback;
};

// Every array of the data set holds one tuple per point or cell.
bool arraysComplete(vtkDataSet* data)
{
    for (int i = 0; i < data->GetPointData()->GetNumberOfArrays(); ++i) {
        if (data->GetPointData()->GetAbstractArray(i)->GetNumberOfTuples() != data->GetNumberOfPoints()) return false;
    }
    for (int i = 0; i < data->GetCellData()->GetNumberOfArrays(); ++i) {
        if (data->GetCellData()->GetAbstractArray(i)->GetNumberOfTuples() != data->GetNumberOfCells()) return false;
    }
    return true;
}

// A structured grid of one layer of nodes (dimensions i, j, 1); any other
// data set passes.
bool isPlane(vtkDataSet* data)
{
    auto* structured = vtkStructuredGrid::SafeDownCast(data);
    if (!structured) return true;
    int dims[3];
    structured->GetDimensions(dims);
    return dims[2] == 1;
}

// Copies the values of the file's arrays into the grid's arrays of the same name.
void takeArrays(vtkDataSetAttributes* from, vtkDataSetAttributes* to)
{
    for (int i = 0; i < from->GetNumberOfArrays(); ++i) {
        vtkDataArray* source = from->GetArray(i);
        if (!source || !source->GetName()) continue;
        vtkDataArray* target = to->GetArray(source->GetName());
        if (!target) continue;
        target->DeepCopy(source);
        target->SetName(source->GetName());
    }
}

// Reads the file with Reader and, when it holds a complete grid of the
// reader's kind, puts its geometry into the grid by setGeometry, allocates
// the attributes and takes over the arrays of the same names.
template <class Reader, class Grid>
bool readInto(v4InputGrid* grid, const std::string& path, const QString& fileName, const char* context, QString* error,
              int (vtkDataReader::*isKind)(), void (*setGeometry)(Grid*, Reader*))
{
    auto* target = dynamic_cast<Grid*>(grid->grid());
    if (!target) {
        *error = QCoreApplication::translate(context, "The grid is of another kind.");
        return false;
    }
    vtkNew<Reader> reader;
    reader->SetFileName(path.c_str());
    if (!(reader.Get()->*isKind)()) {
        *error = QCoreApplication::translate(context, "%1 is not a VTK file of this grid kind.")
                     .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    {
        ProblemCounter problems(reader);
        reader->Update();
        vtkDataSet* output = reader->GetOutput();
        if (problems.count() > 0 || reader->GetErrorCode() != 0 || output->GetNumberOfPoints() == 0 ||
            !arraysComplete(output) || !isPlane(output)) {
            *error =
                QCoreApplication::translate(context, "%1 could not be read.").arg(QDir::toNativeSeparators(fileName));
            return false;
        }
    }
    setGeometry(target, reader);
    grid->allocateAttributes();
    vtkPointSet* data = target->vtkData()->data();
    takeArrays(reader->GetOutput()->GetPointData(), data->GetPointData());
    takeArrays(reader->GetOutput()->GetCellData(), data->GetCellData());
    return true;
}

void setStructured(v4Structured2dGrid* grid, vtkStructuredGridReader* reader)
{
    int dims[3];
    reader->GetOutput()->GetDimensions(dims);
    grid->setDimensions(dims[0], dims[1]);
    grid->vtkConcreteData()->concreteData()->SetPoints(reader->GetOutput()->GetPoints());
}

void setUnstructured(v4Unstructured2dGrid* grid, vtkUnstructuredGridReader* reader)
{
    grid->vtkConcreteData()->concreteData()->CopyStructure(reader->GetOutput());
}

} // namespace

bool importVtkGrid(v4InputGrid* grid, const QString& fileName, QWidget* parent, int gridType,
                   const char* translationContext)
{
    const QString title = QCoreApplication::translate(translationContext, "Error");
    QString error;
    try {
        const QString copy = Umbo::getTempFileName(QDir::tempPath());
        const guimisc::FileDeleter deleter(QStringList() << copy);
        // The kernel copies the file (no overwrite of an existing name).
        std::error_code failed;
        if (!std::filesystem::copy_file(QFile::encodeName(fileName).toStdString(),
                                        QFile::encodeName(copy).toStdString(), failed)) {
            QMessageBox::critical(parent, title,
                                  QCoreApplication::translate(translationContext, "Copying %1 to %2 failed.")
                                      .arg(QDir::toNativeSeparators(fileName))
                                      .arg(QDir::toNativeSeparators(copy)));
            return false;
        }
        const std::string path = Umbo::toStr(copy);
        const bool read = gridType == GRIDTYPE_STRUCTURED2D
                              ? readInto(grid, path, fileName, translationContext, &error,
                                         &vtkStructuredGridReader::IsFileStructuredGrid, &setStructured)
                              : readInto(grid, path, fileName, translationContext, &error,
                                         &vtkUnstructuredGridReader::IsFileUnstructuredGrid, &setUnstructured);
        if (read) return true;
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QCoreApplication::translate(translationContext, "Unknown error.");
    }
    QMessageBox::critical(parent, title, error);
    return false;
}
