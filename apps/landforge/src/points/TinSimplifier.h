#pragma once

#include "tin/core/Tin.h"

#include <QString>
#include <QStringList>

namespace mvc {
namespace proj {
class Project;
}
} // namespace mvc

class QWidget;

namespace landforge {

// Thins a TIN with the simplifier program "tinthin_cli_progress": the TIN
// goes to the program as a binary STL file in the project's work folder and
// comes back from the program's output STL file.
class TinSimplifier {
public:
    // program: the simplifier to start; empty for the default program.
    explicit TinSimplifier(mvc::proj::Project* project, const QString& program = QString());

    // Runs the program and reads its output. A missing program, one that
    // does not start, a crash, a non-zero exit, a cancel in the wait dialog
    // or an output that is missing or unreadable throws
    // common::exception::RuntimeException. While the program runs only the
    // wait dialog (parented to parent) takes input; its Cancel kills the
    // program.
    tin::core::Tin simplifyTin(const tin::core::Tin& input, double interval, int subDivision, double minArea,
                               double threshold1, double threshold2, double threshold3,
                               QWidget* parent = nullptr) const;

    // The eight arguments of the program.
    static QStringList arguments(const QString& inputFile, const QString& outputFile, double interval, int subDivision,
                                 double minArea, double threshold1, double threshold2, double threshold3);
    // The program beside the editor, else in "../tinthin" from the editor's
    // folder (that path, when neither exists); a program set with
    // setDefaultProgram comes first.
    static QString defaultProgram();
    static void setDefaultProgram(const QString& program);

private:
    mvc::proj::Project* m_project;
    QString m_program;
};

} // namespace landforge
