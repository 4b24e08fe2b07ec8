/*
 * Asks the user how densely to import points: the one input of the dialog is a step, chosen in a
 * spin box. The constructor builds the widgets and layouts in code, and step() reads the box back.
 * askImportStep wraps this into a single call by handing askWithDialog one function that creates
 * the dialog and one that reads its answer.
 */
#include "points/CoordinatePointsGroupItemImportSettingDialog.h"

#include "points/PointsQuestions.h"

#include "mvc/core/UserQuestions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace landforge {

CoordinatePointsGroupItemImportSettingDialog::CoordinatePointsGroupItemImportSettingDialog(QWidget* parent)
    : QDialog(parent)
{
    resize(271, 113);
    setWindowTitle(tr("Import Coordinate Point"));
    auto outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    auto message = new QLabel(this);
    message->setObjectName(QStringLiteral("messageLabel"));
    outer->addWidget(message);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout"));
    auto stepLabel = new QLabel(tr("Step"), this);
    stepLabel->setObjectName(QStringLiteral("stepLabel"));
    m_step = new QSpinBox(this);
    m_step->setObjectName(QStringLiteral("stepSpinBox"));
    // The range keeps step() within 1 to 99, so 0 and negative steps cannot come out of the
    // dialog; the initial 1 imports every point.
    m_step->setRange(1, 99);
    m_step->setValue(1);
    form->addRow(stepLabel, m_step);
    row->addLayout(form);
    row->addItem(new QSpacerItem(17, 9, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(row);
    auto explanation = new QLabel(this);
    explanation->setObjectName(QStringLiteral("explanationLabel"));
    explanation->setWordWrap(true);
    outer->addWidget(explanation);
    // Takes up the spare height, so the buttons stay at the bottom edge when the dialog grows.
    outer->addItem(new QSpacerItem(17, 9, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    message->setText(tr("Select a region to import."));
    // Both texts have to be set before the last resize, which measures them: from the starting 271
    // by 113, a needed height of 150 gives 150, while 90 leaves 113.
    explanation->setText(
        tr("Please specify the step for downsampling. Step=1 means importing all points. For JPGIS ZIP files that "
           "contain multiple XML files, downsampling may result in uneven intervals."));
    // The wrapped help text takes the lines it needs at the dialog's width.
    resize(width(), std::max(height(), heightForWidth(width())));
}

CoordinatePointsGroupItemImportSettingDialog::~CoordinatePointsGroupItemImportSettingDialog() = default;

int CoordinatePointsGroupItemImportSettingDialog::step() const { return m_step->value(); }

std::optional<int> askImportStep(mvc::core::UserQuestions& questions)
{
    using Dialog = CoordinatePointsGroupItemImportSettingDialog;
    // An empty optional stands for a cancelled dialog, so the caller must test the result before
    // using the step.
    return mvc::core::askWithDialog<Dialog>(
        questions, [](QWidget* parent) { return new Dialog(parent); },
        [](const Dialog& dialog) { return dialog.step(); });
}

} // namespace landforge
