/*
 * Drives the editor's windows from tests and makes or reads the files they exchange. A timer
 * inside DialogScript answers whatever modal dialog is up while the call under test is still
 * blocked in it, so a script has to exist before that call. The STL writers produce terrain grids
 * whose facet counts the caller can check against the loaded TIN. For saved projects, snapshot
 * saves, then extract unpacks project.xml through member, and canonical normalises it so that two
 * saves can be compared as text.
 */
#include "EditorTestSupport.h"

#include "mainwindow/MainWindow.h"

#include <QImage>

#include <QTest>

#include "tin/core/Point.h"
#include "tin/core/Triangle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace landforgetest {

DialogScript::DialogScript()
{
    // The timer keeps firing inside the event loop that a modal dialog runs, which is how an
    // answer arrives although the test's own code is blocked.
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

DialogScript::~DialogScript() = default;

DialogScript& DialogScript::box(QMessageBox::StandardButton answer, std::function<void()> whileUp)
{
    m_steps.push_back([this, answer, whileUp](QWidget* w) {
        auto box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            // A dialog of the wrong kind still uses up this step: it is counted, cancelled and
            // reported as done, so the next step meets the next dialog.
            ++unexpected;
            if (auto d = qobject_cast<QDialog*>(w)) {
                d->reject();
            }
            return true;
        }
        texts << box->text();
        titles << box->windowTitle();
        if (whileUp) {
            whileUp();
        }
        // When the box lacks the wanted button, the first one in its list is clicked, and
        // unexpected stays as it was.
        QAbstractButton* b = box->button(answer);
        if (!b) {
            b = box->buttons().value(0);
        }
        b->click();
        return true;
    });
    return *this;
}

DialogScript& DialogScript::file(const QString& path)
{
    m_steps.push_back([this, path](QWidget* w) {
        auto dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            ++unexpected;
            if (auto d = qobject_cast<QDialog*>(w)) {
                d->reject();
            }
            return true;
        }
        if (path.isEmpty()) {
            dialog->reject();
            return true;
        }
        // selectFile leaves the name field alone while that field has the
        // focus (the dialog is the active window): the name is typed then.
        // A dialog that stays open (it took a folder) is answered again.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        auto name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name && name->hasFocus()) {
            name->setText(path);
        }
        // QFileDialog::accept is protected, so it is invoked by name. The call runs at once on
        // this thread, so the visibility checked next already shows whether the dialog took the
        // file.
        QMetaObject::invokeMethod(dialog, "accept");
        return !dialog->isVisible();
    });
    return *this;
}

DialogScript& DialogScript::dialog(std::function<void(QDialog*)> answer)
{
    m_steps.push_back([this, answer](QWidget* w) {
        auto d = qobject_cast<QDialog*>(w);
        // Message boxes and file dialogs are QDialogs too, so the cast alone would let them
        // through.
        if (!d || qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w)) {
            ++unexpected;
            if (auto box = qobject_cast<QMessageBox*>(w)) {
                texts << box->text();
            }
            if (d) {
                d->reject();
            }
            return true;
        }
        // The step counts as done even if the routine leaves the dialog open, and poll then passes
        // over that dialog.
        answer(d);
        return true;
    });
    return *this;
}

void DialogScript::poll()
{
    // A dialog is marked once answered: the next dialog may be a new object
    // at the same address (two dialogs opened one after the other).
    static const char* const answered = "dialogScriptAnswered";
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w->property(answered).toBool()) {
        return;
    }
    if (m_steps.empty()) {
        w->setProperty(answered, true);
        ++unexpected;
        if (auto box = qobject_cast<QMessageBox*>(w)) {
            texts << box->text();
            titles << box->windowTitle();
        }
        if (auto d = qobject_cast<QDialog*>(w)) {
            d->reject();
        }
        return;
    }
    // The step stays at the front of the queue while it runs and is popped only after it returns.
    // A false result, which only file steps give, leaves it there for the next poll 20 ms later.
    if (m_steps.front()(w)) {
        w->setProperty(answered, true);
        m_steps.pop_front();
        m_tries = 0;
    } else if (++m_tries > kMaxTries) {
        // The dialog never took the answer: cancel it rather than wait forever.
        w->setProperty(answered, true);
        m_steps.pop_front();
        m_tries = 0;
        ++unexpected;
        if (auto d = qobject_cast<QDialog*>(w)) {
            d->reject();
        }
    }
}

EditorSandbox::EditorSandbox()
{
    // The members are constructed before this body runs, so m_dir can already name the workspace.
    // The folder is only named here, not created.
    QSettings s;
    s.clear();
    s.setValue(QStringLiteral("general/workspace"), workspace());
    s.setValue(QStringLiteral("general/locale"), QStringLiteral("en_US"));
}

Triple tripleOf(const tin::core::Triangle& t)
{
    std::array<std::array<double, 3>, 3> c;
    for (int i = 0; i < 3; ++i) {
        c[i] = {t.point(i)->x(), t.point(i)->y(), t.point(i)->elevation()};
    }
    // Sorting removes the starting corner and the winding: (1,0,5), (0,0,5), (0,1,5) becomes
    // 0,0,5, 0,1,5, 1,0,5 from whichever corner it began. Coordinates are then compared exactly,
    // with no tolerance.
    std::sort(c.begin(), c.end());
    return {c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]};
}

std::set<Triple> triangleSet(const tin::core::Tin& tin)
{
    std::set<Triple> set;
    for (const auto& t : tin.allTriangles()) {
        // Triangles with the same corners collapse into one entry, so the set can be smaller than
        // the TIN.
        set.insert(tripleOf(*t));
    }
    return set;
}

int writeStlTerrain(const QString& path, int nx, int ny, double x0, double y0)
{
    // The remainder term keeps the surface from being a plane. Corner (2, 1) gets 5 + 1 - 0.25 +
    // (17 % 5) * 0.1 = 5.95.
    return writeStlTerrain(path, nx, ny, x0, y0,
                           [](int i, int j) { return 5.0 + i * 0.5 - j * 0.25 + ((i * 7 + j * 3) % 5) * 0.1; });
}

int writeStlTerrain(const QString& path, int nx, int ny, double x0, double y0, const std::function<double(int, int)>& z)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Text);
    // Declared after the file, the stream is destroyed first and flushes its text while the file
    // is still open.
    QTextStream out(&f);
    out.setRealNumberPrecision(10);
    auto vertex = [&](int i, int j) {
        out << "      vertex " << x0 + 10.0 * i << ' ' << y0 + 10.0 * j << ' ' << z(i, j) << '\n';
    };
    int facets = 0;
    out << "solid terrain\n";
    auto facet = [&](int ai, int aj, int bi, int bj, int ci, int cj) {
        out << "  facet normal 0 0 1\n    outer loop\n";
        vertex(ai, aj);
        vertex(bi, bj);
        vertex(ci, cj);
        out << "    endloop\n  endfacet\n";
        ++facets;
    };
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            // Both facets share the diagonal from (i, j) to (i+1, j+1) and run counter-clockwise
            // seen from above. A grid of 3 x 2 cells gives 12 facets and asks z for columns 0 to 3
            // and rows 0 to 2.
            facet(i, j, i + 1, j, i + 1, j + 1);
            facet(i, j, i + 1, j + 1, i, j + 1);
        }
    }
    out << "endsolid terrain\n";
    return facets;
}

int writeLargeStlTerrain(const QString& path, int n)
{
    auto z = [](int i, int j) { return float(50 + 100 * std::sin(i / 70.0) * std::cos(j / 90.0)); };
    const quint32 facets = 2u * n * n;
    // Binary STL has an 80-byte header, a 4-byte count and 50 bytes per facet, so n = 2 gives 8
    // facets and 484 bytes.
    std::vector<char> bytes(84 + 50 * std::size_t(facets), '\0');
    std::memcpy(bytes.data() + 80, &facets, 4);
    char* record = bytes.data() + 84;
    auto facet = [&](const std::array<std::array<int, 2>, 3>& corners) {
        float values[12] = {0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            values[3 + 3 * k] = float(corners[k][0]);
            values[4 + 3 * k] = float(corners[k][1]);
            values[5 + 3 * k] = z(corners[k][0], corners[k][1]);
        }
        std::memcpy(record, values, sizeof values);
        // The twelve floats fill 48 bytes; the last two, the attribute count, keep the zeros of
        // the buffer.
        record += 50;
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            facet({{{i, j}, {i + 1, j}, {i + 1, j + 1}}});
            facet({{{i, j}, {i + 1, j + 1}, {i, j + 1}}});
        }
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()));
    return int(facets);
}

void writePlaneStl(const QString& path)
{
    // Column i lies at x = 10 i, so 0.1 per column is a slope of 0.01: the far edge at x = 100 has
    // z = 11.
    writeStlTerrain(path, 10, 10, 0, 0, [](int i, int) { return 10 + 0.1 * i; });
}

QString runTool(const QString& program, const QStringList& args, int* code)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code) {
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

void saveAs(landforge::MainWindow& w, const QString& file)
{
    DialogScript script;
    script.file(file);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(w.saveProjectAs());
    EXPECT_EQ(script.unexpected, 0);
}

QByteArray member(const QString& archive, const QString& name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, name});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

QString extract(const QString& archive, const QString& name, const QString& target)
{
    const QByteArray bytes = member(archive, name);
    QFile file(target);
    // The flush brings a late write error into the check and has the bytes in the file before
    // another program reads it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        << "cannot write " << target.toStdString();
    return target;
}

QString canonical(const QString& file) { return runTool(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), file}); }

QString snapshot(landforge::MainWindow& w, const QString& archive)
{
    // Written also when unmodified (Save would leave the file as it is).
    EXPECT_TRUE(w.saveProjectTo(w.project(), archive));
    return canonical(extract(archive, QStringLiteral("project.xml"), archive + QStringLiteral(".project.xml")));
}

QAction* findAction(QWidget* menuOrBar, const QString& text)
{
    for (QAction* a : menuOrBar->actions()) {
        // The text must match exactly, mnemonic ampersands included. The search goes depth first,
        // and the first match wins.
        if (a->text() == text) {
            return a;
        }
        if (a->menu()) {
            if (QAction* found = findAction(a->menu(), text)) {
                return found;
            }
        }
    }
    return nullptr;
}

QStringList workFolders(const QString& workspace)
{
    return QDir(workspace).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

void settleEvents()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        // processEvents alone can leave deferred deletes pending, so they are sent explicitly.
        // Repeating the round lets events posted by one deletion be handled in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
}

void keepScreenshot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELPA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name));
    }
}

} // namespace landforgetest
