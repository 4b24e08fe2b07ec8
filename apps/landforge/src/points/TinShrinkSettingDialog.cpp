/*
 * Builds the dialog that asks how a new TIN is to be thinned, and lets the user try the values
 * before accepting them. The constructor lays out the widgets and keeps pointers to them in one
 * private struct, from which condition() and setting() read the values back. check() hands those
 * values to the simplifier and shows the point counts before and after; the thinned TIN of such a
 * trial is thrown away. askTinCreationSetting() wraps the dialog for callers and turns its widgets
 * into a plain TinCreationSetting.
 */
#include "points/TinShrinkSettingDialog.h"

#include "points/PointsQuestions.h"

#include "mvc/core/UserQuestions.h"
#include "mvc/util/ErrorReport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace landforge {

// Pointers into the widget tree, not owners: Qt deletes the widgets through their parents, while
// the struct itself belongs to m_form. The pointers are uninitialised until the constructor has
// set them, so nothing may read the form before that.
struct CoordinatePointsForTinItem::TinShrinkSettingDialog::Form {
    QCheckBox* execute;
    QGroupBox* condition;
    QDoubleSpinBox* interval;
    QSpinBox* subDiv;
    QDoubleSpinBox* minArea;
    QCheckBox* enable1;
    QDoubleSpinBox* threshold1;
    QCheckBox* enable2;
    QDoubleSpinBox* threshold2;
    QCheckBox* enable3;
    QDoubleSpinBox* threshold3;
    QPushButton* checkButton;
    QLabel* inputCount;
    QLabel* outputCount;
    QDialogButtonBox* buttons;
};

namespace {

// The order of the calls matters. A spin box rounds a value to the decimals it has at that moment
// and clamps it to its current range, and by default that is two decimals and 0 to 99.99. With the
// range set last, the start value 135 of the angle would be cut to about 100.
QDoubleSpinBox* realSpinBox(QWidget* parent, const char* name, int decimals, double min, double max, double value)
{
    auto box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QLabel* label(const QString& text, QWidget* parent, const char* name)
{
    auto l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// tin is borrowed and must outlive the dialog; check() dereferences it. The simplifier gets no
// program path, so it looks up the default program anew at each run.
CoordinatePointsForTinItem::TinShrinkSettingDialog::TinShrinkSettingDialog(const tin::core::Tin* tin,
                                                                           mvc::proj::Project* project, QWidget* parent)
    : QDialog(parent), m_tin(tin), m_simplifier(project), m_form(new Form)
{
    setObjectName(QStringLiteral("CoordinatePointsForTinItem_TinShrinkSettingDialog"));
    resize(490, 411);
    setWindowTitle(tr("TIN Creation Setting"));
    Form& f = *m_form;
    auto outer = new QVBoxLayout(this);
    f.execute = new QCheckBox(tr("Execute simplification"), this);
    // The tests find this box and the angle box by object name, so a changed name makes their
    // findChild() return null.
    f.execute->setObjectName(QStringLiteral("executeCheckBox"));
    outer->addWidget(f.execute);

    f.condition = new QGroupBox(tr("Simplification Condition"), this);
    f.condition->setObjectName(QStringLiteral("conditionGroupBox"));
    // toggled is sent only on a change, so the state that matches the unticked box is set by hand
    // here.
    f.condition->setEnabled(false);
    auto conditionLayout = new QVBoxLayout(f.condition);
    auto grid = new QGridLayout();
    conditionLayout->addLayout(grid);
    QWidget* g = f.condition;
    f.interval = realSpinBox(g, "intervalSpinBox", 3, 0.1, 99.99, 1);
    f.subDiv = new QSpinBox(g);
    f.subDiv->setObjectName(QStringLiteral("subDivSpinBox"));
    f.subDiv->setRange(1, 100);
    f.subDiv->setValue(1);
    f.minArea = realSpinBox(g, "minAreaSpinBox", 3, 0, 9999.99, 0);
    f.threshold1 = realSpinBox(g, "distThreshold1SpinBox", 3, 0.001, 99.99, 0.2);
    f.threshold2 = realSpinBox(g, "distThreshold2SpinBox", 3, 0.001, 99.99, 5);
    f.threshold3 = realSpinBox(g, "angleThresholdSpinBox", 1, 45, 179, 135);
    f.enable1 = new QCheckBox(tr("Enable"), g);
    f.enable1->setObjectName(QStringLiteral("distThreshold1CheckBox"));
    f.enable2 = new QCheckBox(tr("Enable"), g);
    f.enable2->setObjectName(QStringLiteral("distThreshold2CheckBox"));
    f.enable3 = new QCheckBox(tr("Enable"), g);
    f.enable3->setObjectName(QStringLiteral("angleThresholdCheckBox"));
    // check is null for a value that is in force whenever the thinning runs; otherwise it is the
    // box that turns the threshold on.
    struct Row {
        QLabel* label;
        QCheckBox* check;
        QWidget* field;
    };
    const Row rows[] = {
        {label(tr("Contour interval (m)"), g, "intervalLabel"), nullptr, f.interval},
        {label(tr("Sub-division"), g, "intervalLabel_2"), nullptr, f.subDiv},
        {label(tr("Minumum area (m2)"), g, "intervalLabel_3"), nullptr, f.minArea},
        {label(tr("Simplification threshold1 (m)"), g, "thershold1Label"), f.enable1, f.threshold1},
        {label(tr("Simplification threshold2 (m)"), g, "threshold2Label"), f.enable2, f.threshold2},
        {label(tr("Simplification threshold3 (degree)"), g, "threshold3Label"), f.enable3, f.threshold3},
    };
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(row.label, r, 0);
        auto cell = new QHBoxLayout();
        if (row.check) {
            cell->addWidget(row.check);
            // Disabled on its own account, not through the group: ticking the execute box enables
            // the group, and Qt then leaves alone the children that were disabled explicitly.
            row.field->setEnabled(false);
            connect(row.check, &QCheckBox::toggled, row.field, &QWidget::setEnabled);
        }
        cell->addWidget(row.field);
        cell->addStretch();
        grid->addLayout(cell, r, 1);
        ++r;
    }
    auto checkRow = new QHBoxLayout();
    f.checkButton = new QPushButton(tr("&Check"), g);
    f.checkButton->setObjectName(QStringLiteral("checkButton"));
    checkRow->addWidget(f.checkButton);
    checkRow->addStretch();
    conditionLayout->addLayout(checkRow);
    auto result = new QGroupBox(tr("Check Result"), g);
    result->setObjectName(QStringLiteral("checkResultGroupBox"));
    auto resultLayout = new QVBoxLayout(result);
    auto counts = new QGroupBox(tr("Number of points"), result);
    counts->setObjectName(QStringLiteral("numPointsGroupBox"));
    auto countsGrid = new QGridLayout(counts);
    // The dashes stand until a check has succeeded.
    f.inputCount = label(QStringLiteral("---"), counts, "inputFileNumPointsValueLabel");
    f.outputCount = label(QStringLiteral("---"), counts, "outputFileNumPointsValueLabel");
    countsGrid->addWidget(label(tr("Input:"), counts, "inputFileNumPointsLabel"), 0, 0);
    countsGrid->addWidget(f.inputCount, 0, 1);
    countsGrid->addWidget(label(tr("Output:"), counts, "outputFileNumPointsLabel"), 1, 0);
    countsGrid->addWidget(f.outputCount, 1, 1);
    countsGrid->setColumnStretch(1, 1);
    resultLayout->addWidget(counts);
    conditionLayout->addWidget(result);
    outer->addWidget(f.condition);
    outer->addStretch();
    f.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    f.buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(f.buttons);

    connect(f.execute, &QCheckBox::toggled, f.condition, &QWidget::setEnabled);
    connect(f.buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(f.buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(f.checkButton, &QPushButton::clicked, this, &TinShrinkSettingDialog::check);
}

// Defined here because unique_ptr needs the complete Form to delete it, and the header only
// declares it.
CoordinatePointsForTinItem::TinShrinkSettingDialog::~TinShrinkSettingDialog() = default;

// The values are filled in whether or not execute comes out true, so a caller has to look at
// execute first. Every pointer must be non-null, as each one is written without a test.
void CoordinatePointsForTinItem::TinShrinkSettingDialog::setting(bool* execute, double* interval, int* subDivision,
                                                                 double* minArea, double* threshold1,
                                                                 double* threshold2, double* threshold3) const
{
    *execute = m_form->execute->isChecked();
    condition(interval, subDivision, minArea, threshold1, threshold2, threshold3);
}

// -1 cannot collide with an entered threshold, as those fields start at 0.001 and 45. An untouched
// dialog gives 1, 1, 0, -1, -1, -1; with just the angle box ticked the last value is 135.
void CoordinatePointsForTinItem::TinShrinkSettingDialog::condition(double* interval, int* subDivision, double* minArea,
                                                                   double* threshold1, double* threshold2,
                                                                   double* threshold3) const
{
    const Form& f = *m_form;
    *interval = f.interval->value();
    *subDivision = f.subDiv->value();
    *minArea = f.minArea->value();
    *threshold1 = f.enable1->isChecked() ? f.threshold1->value() : -1;
    *threshold2 = f.enable2->isChecked() ? f.threshold2->value() : -1;
    *threshold3 = f.enable3->isChecked() ? f.threshold3->value() : -1;
}

void CoordinatePointsForTinItem::TinShrinkSettingDialog::check()
{
    double interval, minArea, t1, t2, t3;
    int subDivision;
    condition(&interval, &subDivision, &minArea, &t1, &t2, &t3);
    // simplifyTin() throws on failure and on cancel. The labels are set after it has returned, so
    // a failed trial leaves the earlier counts or the dashes in place. The dialog itself is passed
    // as parent of the wait dialog.
    mvc::util::ErrorReport::guard(this, [&] {
        const tin::core::Tin result =
            m_simplifier.simplifyTin(*m_tin, interval, subDivision, minArea, t1, t2, t3, this);
        m_form->inputCount->setText(QString::number(m_tin->pointCount()));
        m_form->outputCount->setText(QString::number(result.pointCount()));
    });
}

std::optional<TinCreationSetting> askTinCreationSetting(mvc::core::UserQuestions& questions, const tin::core::Tin* tin,
                                                        mvc::proj::Project* project)
{
    using Dialog = CoordinatePointsForTinItem::TinShrinkSettingDialog;
    // The first function builds the dialog under the parent that askWithDialog passes in, the
    // second reads it out into a value that no longer depends on any widget. Going through
    // questions lets a test answer in place of the user.
    return mvc::core::askWithDialog<Dialog>(
        questions, [&](QWidget* parent) { return new Dialog(tin, project, parent); },
        [](const Dialog& dialog) {
            TinCreationSetting s;
            dialog.setting(&s.execute, &s.interval, &s.subDivision, &s.minArea, &s.threshold1, &s.threshold2,
                           &s.threshold3);
            return s;
        });
}

} // namespace landforge
