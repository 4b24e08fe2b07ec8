#pragma once

// Reading and writing a TIN as an STL file.

#include "tin/core/Tin.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace landforge {

// Reads an STL file through an ASCII-named copy in the work folder of the
// parent project.
class TinImporter : public QObject {
    Q_OBJECT

public:
    explicit TinImporter(QObject* parent);
    ~TinImporter() override;
    QStringList fileDialogFilters() const;
    tin::core::Tin importTin(const QString& filename);
};

// Writes a binary STL file through an ASCII-named temporary file in the work
// folder of the parent project.
class TinExporter : public QObject {
    Q_OBJECT

public:
    explicit TinExporter(QObject* parent);
    ~TinExporter() override;
    QStringList fileDialogFilters() const;
    // Writes the TIN as binary STL; throws guimisc::exception::QStringRuntimeError
    // naming the file and the reason when that fails (the earlier file
    // stays). Returns what of the earlier file could not be kept (empty for
    // nothing).
    QString exportTin(const QString& filename, const tin::core::Tin& tin);
};

} // namespace landforge
