#include "tinitem/TinStlFiles.h"

#include "model/FileMessages.h"

#include "guimisc/ReplacingFile.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "mvc/proj/Project.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace landforge {

namespace {

mvc::proj::Project* projectOf(QObject* object)
{
    auto project = qobject_cast<mvc::proj::Project*>(object);
    if (!project) {
        throw guimisc::exception::QStringRuntimeError(
            QObject::tr("The TIN file can only be read or written within an open project."));
    }
    return project;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void writeFailed(const QString& target, const QString& reason)
{
    throw guimisc::exception::QStringRuntimeError(QObject::tr("Writing %1 failed: %2").arg(native(target), reason));
}

// Copies the written file to the target through a file written beside it
// and put in its place at the end: a failed copy keeps the earlier file and
// names the system's reason (a full disk, say).
void copyToTarget(const QString& written, const QString& target)
{
    QFile in(written);
    if (!in.open(QIODevice::ReadOnly)) {
        writeFailed(
            target,
            QObject::tr("the TIN written first to the work folder cannot be read back: %1").arg(in.errorString()));
    }
    guimisc::ReplacingFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        writeFailed(target, out.reason());
    }
    static const qint64 CHUNK = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CHUNK);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            writeFailed(target, in.errorString());
        }
        if (out.write(chunk) != chunk.size()) {
            writeFailed(target, out.reason());
        }
    }
    if (!out.commit()) {
        writeFailed(target, out.reason());
    }
}

// The reason of a failed STL write to the work folder, with the errno text the writer gives.
QString workFolderWriteReason(const std::exception& e, const QString& tmp)
{
    QString reason = reasonOnly(QString::fromLocal8Bit(e.what()), tmp);
    const QString prefix = QStringLiteral("Cannot write file: ");
    for (const QString& name : {tmp + QStringLiteral(": "), native(tmp) + QStringLiteral(": ")}) {
        if (reason.startsWith(prefix + name)) {
            reason = reason.mid(prefix.size() + name.size());
        }
    }
    reason.replace(native(tmp), QObject::tr("the work folder"));
    reason.replace(tmp, QObject::tr("the work folder"));
    return QObject::tr("%1 (the TIN is written to the editor's work folder first)").arg(reason);
}

} // namespace

TinImporter::TinImporter(QObject* parent) : QObject(parent) {}

TinImporter::~TinImporter() = default;

QStringList TinImporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

tin::core::Tin TinImporter::importTin(const QString& filename)
{
    mvc::proj::Project* project = projectOf(parent());
    const QFileInfo info(filename);
    const QString name = native(filename);
    if (!info.exists()) {
        throw guimisc::exception::QStringRuntimeError(
            tr("The STL file %1 cannot be read: it does not exist.").arg(name));
    }
    if (info.isFile() && info.size() == 0) {
        throw guimisc::exception::QStringRuntimeError(
            tr("The STL file %1 cannot be read: the file is empty.").arg(name));
    }
    guimisc::TmpFileCopyerToAscii copy(filename, project->workFolder(), false);
    try {
        return tin::io::StlTinImporter().importTin(copy.filename().c_str());
    } catch (const std::exception& e) {
        throw guimisc::exception::QStringRuntimeError(
            tr("The STL file %1 cannot be read: %2")
                .arg(name, reasonOnly(QString::fromLocal8Bit(e.what()), copy.qfilename())));
    }
}

TinExporter::TinExporter(QObject* parent) : QObject(parent) {}

TinExporter::~TinExporter() = default;

QStringList TinExporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

void TinExporter::exportTin(const QString& filename, const tin::core::Tin& tin)
{
    mvc::proj::Project* project = projectOf(parent());
    guimisc::TmpFileCopyerFromAscii copy(filename, project->workFolder());
    try {
        tin::io::StlTinExporter().exportTin(copy.filename().c_str(), tin);
    } catch (const std::exception& e) {
        writeFailed(filename, workFolderWriteReason(e, copy.qfilename()));
    }
    copyToTarget(copy.qfilename(), filename);
}

} // namespace landforge
