#include "VtkGridImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <locale>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <vtkCallbackCommand.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkGenericCell.h>
#include <vtkLogger.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridReader.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>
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

// A structured grid of one layer of nodes (dimensions i, j, 1) with a point
// for every node.
bool shapeSound(vtkStructuredGrid* grid)
{
    int dims[3];
    grid->GetDimensions(dims);
    return dims[2] == 1 && static_cast<vtkIdType>(dims[0]) * dims[1] == grid->GetNumberOfPoints();
}

// An unstructured grid with cells (VTK's reader gives up on some damaged cell
// lists without a word and leaves the points alone), whose cell list is whole
// (offsets that start at 0, never fall and end at the length of the point
// list, a type for every cell), whose cells of a type with a fixed number of
// points have that number, and whose cells name only points that it has.
bool shapeSound(vtkUnstructuredGrid* grid)
{
    vtkCellArray* cells = grid->GetCells();
    if (!cells || cells->GetNumberOfCells() == 0) return false;
    vtkUnsignedCharArray* types = grid->GetCellTypesArray();
    if (!cells->IsValid() || !types || types->GetNumberOfTuples() != cells->GetNumberOfCells()) return false;
    // The fixed number of points of each type, 0 for types of any number.
    std::array<vtkIdType, 256> fixed;
    fixed.fill(-1);
    const vtkIdType points = grid->GetNumberOfPoints();
    for (vtkIdType c = 0; c < grid->GetNumberOfCells(); ++c) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        grid->GetCellPoints(c, count, ids);
        vtkIdType& expected = fixed[types->GetValue(c)];
        if (expected < 0) {
            vtkSmartPointer<vtkCell> cell =
                vtkSmartPointer<vtkCell>::Take(vtkGenericCell::InstantiateCell(types->GetValue(c)));
            expected = cell ? cell->GetNumberOfPoints() : 0;
        }
        if (expected > 0 && count != expected) return false;
        for (vtkIdType k = 0; k < count; ++k) {
            if (ids[k] < 0 || ids[k] >= points) return false;
        }
    }
    return true;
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

enum class Outcome { Read = 0, Unreadable = 1, OtherKind = 3 };

// Whole writes and reads of a pipe. Reads give up at a deadline, so that a
// child that neither writes nor ends cannot hold the caller.
void sendBytes(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(static_cast<int>(Outcome::Unreadable));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

class PipeIn {
public:
    PipeIn(int fd, std::chrono::steady_clock::time_point deadline) : m_fd(fd), m_deadline(deadline) {}

    bool read(void* data, std::size_t size)
    {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{m_fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (polled < 0 && errno != EINTR) return false;
            if (polled <= 0) continue;
            const ssize_t n = ::read(m_fd, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    template <class T>
    bool read(T* value)
    {
        return read(value, sizeof(T));
    }

private:
    int m_fd;
    std::chrono::steady_clock::time_point m_deadline;
};

// An array goes through the pipe as its type, components, tuples, name and
// values; arrays of bits or of another memory layout go as doubles.
void sendArray(int fd, vtkDataArray* array)
{
    vtkSmartPointer<vtkDataArray> plain = array;
    if (array->GetArrayType() != vtkAbstractArray::AoSDataArrayTemplate || array->GetDataType() == VTK_BIT) {
        plain = vtkSmartPointer<vtkDoubleArray>::New();
        plain->DeepCopy(array);
    }
    const std::int32_t head[2] = {plain->GetDataType(), plain->GetNumberOfComponents()};
    const std::int64_t tuples = plain->GetNumberOfTuples();
    const std::string name = array->GetName() ? array->GetName() : "";
    const std::uint64_t nameSize = name.size();
    sendBytes(fd, head, sizeof head);
    sendBytes(fd, &tuples, sizeof tuples);
    sendBytes(fd, &nameSize, sizeof nameSize);
    sendBytes(fd, name.data(), name.size());
    sendBytes(fd, plain->GetVoidPointer(0),
              static_cast<std::size_t>(plain->GetNumberOfValues()) *
                  static_cast<std::size_t>(plain->GetDataTypeSize()));
}

// The memory, with its whole pages made present in one call: page by page
// faults cost several times the copy from the pipe.
void* populated(void* data, std::size_t size)
{
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    return data;
}

vtkSmartPointer<vtkDataArray> receiveArray(PipeIn* in)
{
    std::int32_t head[2];
    std::int64_t tuples = 0;
    std::uint64_t nameSize = 0;
    if (!in->read(head, sizeof head) || !in->read(&tuples) || !in->read(&nameSize) || head[1] < 1 || tuples < 0 ||
        nameSize > 65536) {
        return nullptr;
    }
    std::string name(nameSize, '\0');
    vtkSmartPointer<vtkDataArray> array = vtkSmartPointer<vtkDataArray>::Take(vtkDataArray::CreateDataArray(head[0]));
    if (!in->read(&name[0], name.size()) || !array || array->GetArrayType() != vtkAbstractArray::AoSDataArrayTemplate) {
        return nullptr;
    }
    if (!name.empty()) array->SetName(name.c_str());
    array->SetNumberOfComponents(head[1]);
    array->SetNumberOfTuples(tuples);
    const std::size_t bytes =
        static_cast<std::size_t>(array->GetNumberOfValues()) * static_cast<std::size_t>(array->GetDataTypeSize());
    if (bytes > 0 && (!array->GetVoidPointer(0) || !in->read(populated(array->GetVoidPointer(0), bytes), bytes))) {
        return nullptr;
    }
    return array;
}

void sendAttributes(int fd, vtkDataSetAttributes* data)
{
    std::vector<vtkDataArray*> arrays;
    for (int i = 0; i < data->GetNumberOfArrays(); ++i) {
        if (vtkDataArray* a = data->GetArray(i)) arrays.push_back(a);
    }
    const std::uint32_t count = static_cast<std::uint32_t>(arrays.size());
    sendBytes(fd, &count, sizeof count);
    for (vtkDataArray* a : arrays) sendArray(fd, a);
}

bool receiveAttributes(PipeIn* in, vtkDataSetAttributes* data)
{
    std::uint32_t count = 0;
    if (!in->read(&count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        vtkSmartPointer<vtkDataArray> array = receiveArray(in);
        if (!array) return false;
        data->AddArray(array);
    }
    return true;
}

// The geometry of each grid kind through the pipe.
void sendGeometry(int fd, vtkStructuredGrid* grid)
{
    int dims[3];
    grid->GetDimensions(dims);
    sendBytes(fd, dims, sizeof dims);
    sendArray(fd, grid->GetPoints()->GetData());
}

bool receiveGeometry(PipeIn* in, vtkStructuredGrid* grid)
{
    int dims[3];
    if (!in->read(dims, sizeof dims)) return false;
    vtkSmartPointer<vtkDataArray> coordinates = receiveArray(in);
    if (!coordinates || coordinates->GetNumberOfComponents() != 3) return false;
    grid->SetDimensions(dims);
    vtkNew<vtkPoints> points;
    points->SetData(coordinates);
    grid->SetPoints(points);
    return true;
}

void sendGeometry(int fd, vtkUnstructuredGrid* grid)
{
    sendArray(fd, grid->GetPoints()->GetData());
    sendArray(fd, grid->GetCellTypesArray());
    sendArray(fd, grid->GetCells()->GetOffsetsArray());
    sendArray(fd, grid->GetCells()->GetConnectivityArray());
}

bool receiveGeometry(PipeIn* in, vtkUnstructuredGrid* grid)
{
    vtkSmartPointer<vtkDataArray> coordinates = receiveArray(in);
    vtkSmartPointer<vtkDataArray> types = receiveArray(in);
    vtkSmartPointer<vtkDataArray> offsets = receiveArray(in);
    vtkSmartPointer<vtkDataArray> connectivity = receiveArray(in);
    auto* typeArray = vtkUnsignedCharArray::SafeDownCast(types);
    if (!coordinates || coordinates->GetNumberOfComponents() != 3 || !typeArray || !offsets || !connectivity) {
        return false;
    }
    vtkNew<vtkCellArray> cells;
    if (!cells->SetData(offsets, connectivity) || cells->GetNumberOfCells() != typeArray->GetNumberOfTuples()) {
        return false;
    }
    vtkNew<vtkPoints> points;
    points->SetData(coordinates);
    grid->SetPoints(points);
    grid->SetCells(typeArray, cells);
    return true;
}

// Numbers of a text file as the classic locale parses them (sign, digits,
// point, exponent, read in the C locale whatever the host set), and besides
// "nan", "inf" and "infinity" in any case and with a sign, and numbers beyond
// the type's range as infinities: VTK's reader stumbles on those in text but
// takes them as they are from binary files, so in both they reach the same
// check of the values.
class NonFiniteNumbers : public std::num_get<char> {
protected:
    iter_type do_get(iter_type in, iter_type end, std::ios_base&, std::ios_base::iostate& err,
                     float& value) const override
    {
        return parse(in, end, &err, &value, &::strtof_l);
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base&, std::ios_base::iostate& err,
                     double& value) const override
    {
        return parse(in, end, &err, &value, &::strtod_l);
    }

private:
    template <class T>
    static iter_type parse(iter_type in, iter_type end, std::ios_base::iostate* err, T* value,
                           T (*convert)(const char*, char**, locale_t))
    {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
        std::string token;
        const auto next = [&](const char* among) {
            if (in == end) return false;
            const char ch = *in;
            if (!(among ? std::strchr(among, ch) && ch != '\0' : std::isalpha(static_cast<unsigned char>(ch)))) {
                return false;
            }
            token += ch;
            ++in;
            return true;
        };
        const char* const digits = "0123456789";
        next("+-");
        if (next(nullptr)) {
            while (next(nullptr)) {}
        } else {
            while (next(digits)) {}
            if (next(".")) {
                while (next(digits)) {}
            }
            if (next("eE")) {
                next("+-");
                while (next(digits)) {}
            }
        }
        char* stop = nullptr;
        const T parsed = c && !token.empty() ? convert(token.c_str(), &stop, c) : T(0);
        if (stop && *stop == '\0') {
            *value = parsed;
        } else {
            *value = T(0);
            *err |= std::ios_base::failbit;
        }
        if (in == end) *err |= std::ios_base::eofbit;
        return in;
    }
};

// Lets the reader's stream parse numbers by NonFiniteNumbers once the reader
// has opened it (VTK opens it with the classic locale, then tells its
// progress before it reads any number).
class NonFiniteText {
public:
    explicit NonFiniteText(vtkDataReader* reader)
    {
        m_callback->SetCallback([](vtkObject* object, unsigned long, void*, void*) {
            std::istream* stream = static_cast<vtkDataReader*>(object)->GetIStream();
            if (!stream ||
                dynamic_cast<const NonFiniteNumbers*>(&std::use_facet<std::num_get<char>>(stream->getloc()))) {
                return;
            }
            stream->imbue(std::locale(stream->getloc(), new NonFiniteNumbers));
        });
        reader->AddObserver(vtkCommand::ProgressEvent, m_callback);
    }

private:
    vtkNew<vtkCallbackCommand> m_callback;
};

// Reads the file with VTK's legacy reader and sends what it holds when it is
// a complete grid of the reader's kind. Runs in the child.
template <class Reader>
Outcome readAndSend(const std::string& path, int (vtkDataReader::*isKind)(), int fd)
{
    vtkNew<Reader> reader;
    reader->SetFileName(path.c_str());
    if (!(reader.Get()->*isKind)()) return Outcome::OtherKind;
    ProblemCounter problems(reader);
    const NonFiniteText text(reader);
    reader->Update();
    auto* output = reader->GetOutput();
    if (problems.count() > 0 || reader->GetErrorCode() != 0 || output->GetNumberOfPoints() == 0 ||
        !arraysComplete(output) || !shapeSound(output)) {
        return Outcome::Unreadable;
    }
    const std::int32_t read = static_cast<std::int32_t>(Outcome::Read);
    sendBytes(fd, &read, sizeof read);
    sendGeometry(fd, output);
    sendAttributes(fd, output->GetPointData());
    sendAttributes(fd, output->GetCellData());
    return Outcome::Read;
}

// An output window that shows nothing, for the child: its messages would
// otherwise reach whatever window the host installed; the host shows its own
// error box.
class SilentWindow : public vtkOutputWindow {
public:
    static SilentWindow* New() { return new SilentWindow; }
    void DisplayText(const char*) override {}
};

// Reads the file in a child process and builds its grid from what the child
// sends. VTK's legacy readers crash or spin on some damaged files (a failed
// array read leaves a null array behind, cell lists run past their end, a
// count of two thousand million field arrays); in the child such a file
// ends only the child, which also has a CPU-time limit that grows with the
// file's size. The child runs nothing of the host: it reads, writes to the
// pipe and leaves by _exit. The values cross the pipe as they are, so the
// file is read once.
template <class Reader, class Data>
Outcome readInChild(const std::string& path, int (vtkDataReader::*isKind)(), Data* into)
{
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    const rlim_t seconds = 5 + static_cast<rlim_t>((failed ? 0 : size) >> 20);
    int fds[2];
    if (::pipe(fds) != 0) return Outcome::Unreadable;
    // A larger pipe means fewer turns between the two processes.
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return Outcome::Unreadable;
    }
    if (child == 0) {
        ::close(fds[0]);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit cpu{seconds, seconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        vtkNew<SilentWindow> silent;
        vtkOutputWindow::SetInstance(silent);
        vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
        Outcome outcome = Outcome::Unreadable;
        try {
            outcome = readAndSend<Reader>(path, isKind, fds[1]);
        } catch (...) {}
        ::_exit(static_cast<int>(outcome));
    }
    ::close(fds[1]);
    // The wall-clock limit leaves room for a loaded machine and slow disks.
    PipeIn in(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(30 + 4 * seconds));
    std::int32_t first = -1;
    const bool received = in.read(&first) && first == static_cast<std::int32_t>(Outcome::Read) &&
                          receiveGeometry(&in, into) && receiveAttributes(&in, into->GetPointData()) &&
                          receiveAttributes(&in, into->GetCellData());
    if (!received) ::kill(child, SIGKILL);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status)) return Outcome::Unreadable;
    if (WEXITSTATUS(status) == static_cast<int>(Outcome::OtherKind)) return Outcome::OtherKind;
    return received && WEXITSTATUS(status) == 0 ? Outcome::Read : Outcome::Unreadable;
}

// Whether the grid takes the file's array of that name into the group: an
// array of that name is there already or comes with allocateAttributes.
bool taken(const char* name, vtkDataSetAttributes* group, v4InputGrid* grid,
           GridArrayAttributeContainer::Position position)
{
    if (group->GetArray(name)) return true;
    const auto* attribute = dynamic_cast<const GridArrayAttributeContainer*>(grid->attribute(name));
    return attribute && attribute->position() == position;
}

// The first tuple of the array with a component that is not finite, and that
// component; -1 when all are finite.
vtkIdType firstNonFinite(vtkDataArray* array, double* value)
{
    if (array->GetDataType() != VTK_FLOAT && array->GetDataType() != VTK_DOUBLE) return -1;
    const int components = array->GetNumberOfComponents();
    for (vtkIdType t = 0; t < array->GetNumberOfTuples(); ++t) {
        for (int c = 0; c < components; ++c) {
            *value = array->GetComponent(t, c);
            if (!std::isfinite(*value)) return t;
        }
    }
    return -1;
}

QString shown(double value) { return QString::number(value, 'g', 15); }

// The first value that the grid would take from the file and that is not
// finite, told as what it is and where (looked for in the coordinates, then
// the node arrays, then the cell arrays; nodes and cells counted from 1);
// empty when all are finite.
QString nonFinite(vtkPointSet* file, v4InputGrid* grid, vtkPointSet* target, const char* context)
{
    double value = 0;
    vtkDataArray* coordinates = file->GetPoints()->GetData();
    const vtkIdType node = firstNonFinite(coordinates, &value);
    if (node >= 0) {
        double p[3];
        coordinates->GetTuple(node, p);
        return QCoreApplication::translate(context, "the coordinates of node %1 are not finite (%2, %3, %4).")
            .arg(node + 1)
            .arg(shown(p[0]))
            .arg(shown(p[1]))
            .arg(shown(p[2]));
    }
    const struct {
        vtkDataSetAttributes* from;
        vtkDataSetAttributes* into;
        GridArrayAttributeContainer::Position position;
        const char* text;
    } groups[] = {
        {file->GetPointData(), target->GetPointData(), GridArrayAttributeContainer::Node,
         "the value of \"%1\" at node %2 is not finite (%3)."},
        {file->GetCellData(), target->GetCellData(), GridArrayAttributeContainer::Cell,
         "the value of \"%1\" at cell %2 is not finite (%3)."},
    };
    for (const auto& g : groups) {
        for (int i = 0; i < g.from->GetNumberOfArrays(); ++i) {
            vtkDataArray* array = g.from->GetArray(i);
            if (!array || !array->GetName() || !taken(array->GetName(), g.into, grid, g.position)) continue;
            const vtkIdType at = firstNonFinite(array, &value);
            if (at < 0) continue;
            return QCoreApplication::translate(context, g.text)
                .arg(QString::fromUtf8(array->GetName()), QString::number(at + 1), shown(value));
        }
    }
    return QString();
}

// Reads the file with Reader and, when it holds a complete grid of the
// reader's kind, puts its geometry into the grid by setGeometry, allocates
// the attributes and takes over the arrays of the same names.
template <class Reader, class Data, class Grid>
bool readInto(v4InputGrid* grid, const std::string& path, const QString& fileName, const char* context, QString* error,
              int (vtkDataReader::*isKind)(), void (*setGeometry)(Grid*, Data*))
{
    auto* target = dynamic_cast<Grid*>(grid->grid());
    if (!target) {
        *error = QCoreApplication::translate(context, "The grid is of another kind.");
        return false;
    }
    vtkNew<Data> data;
    switch (readInChild<Reader>(path, isKind, data.Get())) {
    case Outcome::Read: break;
    case Outcome::OtherKind:
        *error = QCoreApplication::translate(context, "%1 is not a VTK file of this grid kind.")
                     .arg(QDir::toNativeSeparators(fileName));
        return false;
    case Outcome::Unreadable:
        *error = QCoreApplication::translate(context, "%1 could not be read.").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    const QString unfit = nonFinite(data, grid, target->vtkData()->data(), context);
    if (!unfit.isEmpty()) {
        *error = QCoreApplication::translate(context, "%1 could not be read: %2")
                     .arg(QDir::toNativeSeparators(fileName), unfit);
        return false;
    }
    setGeometry(target, data);
    grid->allocateAttributes();
    vtkPointSet* attributes = target->vtkData()->data();
    takeArrays(data->GetPointData(), attributes->GetPointData());
    takeArrays(data->GetCellData(), attributes->GetCellData());
    return true;
}

void setStructured(v4Structured2dGrid* grid, vtkStructuredGrid* data)
{
    int dims[3];
    data->GetDimensions(dims);
    grid->setDimensions(dims[0], dims[1]);
    grid->vtkConcreteData()->concreteData()->SetPoints(data->GetPoints());
}

void setUnstructured(v4Unstructured2dGrid* grid, vtkUnstructuredGrid* data)
{
    grid->vtkConcreteData()->concreteData()->CopyStructure(data);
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
        const bool read =
            gridType == GRIDTYPE_STRUCTURED2D
                ? readInto<vtkStructuredGridReader>(grid, path, fileName, translationContext, &error,
                                                    &vtkStructuredGridReader::IsFileStructuredGrid, &setStructured)
                : readInto<vtkUnstructuredGridReader>(grid, path, fileName, translationContext, &error,
                                                      &vtkUnstructuredGridReader::IsFileUnstructuredGrid,
                                                      &setUnstructured);
        if (read) return true;
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QCoreApplication::translate(translationContext, "Unknown error.");
    }
    QMessageBox::critical(parent, title, error);
    return false;
}
