/*
 * Exports a TIN to a temporary file, runs an outside program on it and imports the file that
 * program writes. simplifyTin() does the whole run: it picks the program, passes it the positional
 * list from arguments(), waits in an event loop that a cancel can break off, and turns each way of
 * failing into an exception. The program path comes from the constructor, else from one
 * process-wide override, else from a lookup near the editor.
 */
#include "points/TinSimplifier.h"

#include "mousetools/InputGuard.h"

#include "common/exception/RuntimeException.h"
#include "guimisc/FileDeleter.h"
#include "guimisc/StringSupport.h"
#include "guimisc/dialog/WaitDialog.h"
#include "mvc/proj/Project.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace landforge {

namespace {
const char* const PROGRAM = "tinthin_cli_progress";

// One value for the whole process, shared by all simplifiers; an empty path means no override.
QString& programOverride()
{
    static QString program;
    return program;
}

QString number(double v) { return QString::number(v, 'g', 6); }
} // namespace

TinSimplifier::TinSimplifier(mvc::proj::Project* project, const QString& program)
    : m_project(project), m_program(program)
{}

QStringList TinSimplifier::arguments(const QString& inputFile, const QString& outputFile, double interval,
                                     int subDivision, double minArea, double threshold1, double threshold2,
                                     double threshold3)
{
    return {inputFile,       outputFile,         number(interval),   QString::number(subDivision),
            number(minArea), number(threshold1), number(threshold2), number(threshold3)};
}

QString TinSimplifier::defaultProgram()
{
    if (!programOverride().isEmpty()) {
        return programOverride();
    }
    const QDir here(QCoreApplication::applicationDirPath());
    const QString beside = here.filePath(QLatin1String(PROGRAM));
    if (QFileInfo(beside).isFile()) {
        return beside;
    }
    // Returned unchecked; simplifyTin() tests the file before starting it.
    return QDir(here.filePath(QStringLiteral("../tinthin"))).filePath(QLatin1String(PROGRAM));
}

void TinSimplifier::setDefaultProgram(const QString& program) { programOverride() = program; }

tin::core::Tin TinSimplifier::simplifyTin(const tin::core::Tin& input, double interval, int subDivision, double minArea,
                                          double threshold1, double threshold2, double threshold3,
                                          QWidget* parent) const
{
    using common::exception::RuntimeException;
    if (!m_project) {
        throw RuntimeException("The TIN can only be simplified within an open project.");
    }
    const QString in = m_project->tmpFileName();
    const QString out = m_project->tmpFileName() + QStringLiteral("o");
    // Set up before the export and before the process object, so the files go on each exit path,
    // and after the process is gone.
    guimisc::FileDeleter deleter(QStringList{in, out});
    // An output left from before would pass the existence test below even if this run wrote none.
    QFile::remove(out);
    tin::io::StlTinExporter(tin::io::StlType::Binary).exportTin(guimisc::StringSupport::toStr(in).c_str(), input);

    const QString program = m_program.isEmpty() ? defaultProgram() : m_program;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        throw RuntimeException("The simplifier program was not found: " + guimisc::StringSupport::toStr(program));
    }
    QProcess process;
    process.setWorkingDirectory(info.absolutePath());
    // The program's output goes to the editor's own streams, so no pipe has to be emptied.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments(in, out, interval, subDivision, minArea, threshold1, threshold2, threshold3),
                  QIODevice::ReadWrite);
    if (!process.waitForStarted()) {
        throw RuntimeException("The simplifier program did not start: " + guimisc::StringSupport::toStr(program));
    }

    // Only the wait dialog takes input while the program runs.
    guimisc::dialog::WaitDialog wait(parent);
    wait.setWindowTitle(QCoreApplication::translate("landforge::TinSimplifier", "Simplifying TIN"));
    wait.setMessage(QCoreApplication::translate("landforge::TinSimplifier", "The TIN is being simplified..."));
    bool cancelled = false;
    QObject::connect(&wait, &guimisc::dialog::WaitDialog::canceled, [&] {
        cancelled = true;
        process.kill();
    });
    {
        // The inner block ends the guard before the wait dialog is hidden and before the outcome
        // is reported.
        InputGuard guard(&wait, [&] {
            cancelled = true;
            process.kill();
        });
        wait.show();
        QCoreApplication::processEvents();
        while (process.state() == QProcess::Running) {
            // Returns at once when the program ends, else after a second, so that the dialog gets
            // its events in between.
            process.waitForFinished(1000);
            QCoreApplication::processEvents();
        }
    }
    wait.hide();
    // Asked first, since a killed program also ends abnormally and would be reported as a crash.
    if (cancelled) {
        throw RuntimeException("The simplification was cancelled.");
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        throw RuntimeException("The simplifier program crashed.");
    }
    if (process.exitCode() != 0) {
        throw RuntimeException("The simplifier program ended with exit code " + std::to_string(process.exitCode()) +
                               ".");
    }
    if (!QFileInfo(out).isFile()) {
        throw RuntimeException("The simplifier program wrote no output file.");
    }
    return tin::io::StlTinImporter(tin::io::StlType::Binary).importTin(guimisc::StringSupport::toStr(out).c_str());
}

} // namespace landforge
