#pragma once

// The "TIN Creation Setting" dialog of the points for the TIN.

#include "points/CoordinatePointsForTinItem.h"
#include "points/TinSimplifier.h"

#include "tin/core/Tin.h"

#include <QCoreApplication>
#include <QDialog>

#include <memory>

class QWidget;

namespace mvc {
namespace proj {
class Project;
}
} // namespace mvc

namespace landforge {

// The "TIN Creation Setting" dialog: whether to thin the TIN and with
// which values, and a trial run of the simplifier.
class CoordinatePointsForTinItem::TinShrinkSettingDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(CoordinatePointsForTinItem_TinShrinkSettingDialog)

public:
    TinShrinkSettingDialog(const tin::core::Tin* tin, mvc::proj::Project* project, QWidget* parent);
    ~TinShrinkSettingDialog() override;

    void setting(bool* execute, double* interval, int* subDivision, double* minArea, double* threshold1,
                 double* threshold2, double* threshold3) const;
    // A threshold whose "Enable" box is off is -1.
    void condition(double* interval, int* subDivision, double* minArea, double* threshold1, double* threshold2,
                   double* threshold3) const;

    // Runs the simplifier once with the current values and shows the
    // point counts before and after.
    void check();

private:
    struct Form;
    const tin::core::Tin* m_tin;
    TinSimplifier m_simplifier;
    std::unique_ptr<Form> m_form;
};

} // namespace landforge
