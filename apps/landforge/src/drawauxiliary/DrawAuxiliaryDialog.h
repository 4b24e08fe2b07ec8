#pragma once

// The "Draw lines and points" dialog: coordinates typed as text, in groups
// with a colour and a type, drawn on the main view of the parent window as
// markers, polylines, separate edges or triangles. Nothing enters the model.

#include "tin/core/Point.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QDialogButtonBox;
class QPlainTextEdit;

namespace mvc {
namespace core {
class View;
}
namespace util {
class MainViewHelperI;
}
} // namespace mvc

namespace landforge {

class DrawAuxiliaryDialog : public QDialog {
    Q_OBJECT

public:
    enum AuxiliaryType { Point = 0, Polyline = 1, Edge = 2, Triangle = 3, Unknown = 4 };

    struct AuxiliaryGroup {
        std::vector<tin::core::Point> points;
        QString color;
        int type = Polyline;
    };

    // The parent should be a window with a main view
    // (mvc::window::WindowWithViewI); without one nothing is drawn.
    explicit DrawAuxiliaryDialog(QWidget* parent);
    ~DrawAuxiliaryDialog() override;

    // "point", "polyline", "edge" or "triangle" in any case; Unknown otherwise.
    static AuxiliaryType typeFromString(const QString& text);
    // Parses the text into groups. On the first error the message is given
    // and no group is returned.
    static bool parse(const QString& text, std::vector<AuxiliaryGroup>* groups, QString* error);
    // parse, with the error shown in a warning box.
    static std::vector<AuxiliaryGroup> parseText(const QString& text);

    const std::vector<AuxiliaryGroup>& groups() const { return m_groups; }
    const std::vector<std::unique_ptr<mvc::util::MainViewHelperI>>& helpers() const { return m_helpers; }

    static const int edgeGroupSize;
    static const int triangleGroupSize;

public slots:
    void accept() override;
    void reject() override;
    void apply();

private:
    mvc::core::View* view() const;

    // The main view of the parent window, taken at construction; it may go
    // before the dialog does.
    QPointer<mvc::core::View> m_view;
    QPlainTextEdit* m_plainTextEdit;
    QDialogButtonBox* m_buttonBox;
    std::vector<AuxiliaryGroup> m_groups;
    std::vector<std::unique_ptr<mvc::util::MainViewHelperI>> m_helpers;
};

} // namespace landforge
