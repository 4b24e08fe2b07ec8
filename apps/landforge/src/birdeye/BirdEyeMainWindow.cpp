/*
 * Builds the tool bar around a BirdEyeView and keeps the two in step. The view holds the one
 * current setting: the tool bar is filled from it once, at construction, and from then on a change
 * by the user copies that setting, overwrites the values the tool bar shows and hands the copy
 * back, which redraws. The two setting dialogs take the same path, but hand their copy back only
 * when accepted. Closing hides the window instead of ending it, so the view and its surface
 * survive.
 */
#include "birdeye/BirdEyeMainWindow.h"
#include "birdeye/BirdEyeSettingDialogs.h"

#include "guimisc/widget/ColorEditWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <vtkRenderWindow.h>

#include <algorithm>

namespace landforge {

// Window -------------------------------------------------------------------

BirdEyeMainWindow::BirdEyeMainWindow(guimisc::colormapper::ElevationColorMapper* mapper, QWidget* parent)
    : QMainWindow(parent), m_toolBar(new QToolBar(this)), m_widgets(new ToolBarWidgets)
{
    ToolBarWidgets& w = *m_widgets;
    QToolBar* bar = m_toolBar;
    bar->addWidget(new QLabel(tr("Background Color: "), bar));
    w.backgroundColorWidget = new guimisc::widget::ColorEditWidget(bar);
    bar->addWidget(w.backgroundColorWidget);
    bar->addSeparator();
    bar->addWidget(new QLabel(tr("Z scale: "), bar));
    w.zScaleSpinBox = new QDoubleSpinBox(bar);
    // The minimum keeps the scale above zero, at which the surface would be drawn flat.
    w.zScaleSpinBox->setRange(0.1, 100);
    w.zScaleSpinBox->setDecimals(1);
    bar->addWidget(w.zScaleSpinBox);
    bar->addSeparator();
    w.singleColorRadioButton = new QRadioButton(tr("Single color"), bar);
    // Checked before the connections below exist, so no slot runs; the disabled setting buttons
    // further down match this starting state. The three radio buttons exclude one another because
    // they share the bar as parent.
    w.singleColorRadioButton->setChecked(true);
    bar->addWidget(w.singleColorRadioButton);
    w.singleColorWidget = new guimisc::widget::ColorEditWidget(bar);
    bar->addWidget(w.singleColorWidget);
    bar->addSeparator();
    w.addOrSubRadioButton = new QRadioButton(tr("Add/Sub"), bar);
    bar->addWidget(w.addOrSubRadioButton);
    w.addOrSubSettingButton = new QPushButton(tr("Setting..."), bar);
    w.addOrSubSettingButton->setEnabled(false);
    bar->addWidget(w.addOrSubSettingButton);
    bar->addSeparator();
    w.colorMapRadioButton = new QRadioButton(tr("Colormap"), bar);
    bar->addWidget(w.colorMapRadioButton);
    w.colorMapSettingButton = new QPushButton(tr("Setting..."), bar);
    w.colorMapSettingButton->setEnabled(false);
    bar->addWidget(w.colorMapSettingButton);

    connect(w.backgroundColorWidget, &guimisc::widget::ColorEditWidget::colorChanged, this,
            &BirdEyeMainWindow::applyToolBarSetting);
    connect(w.zScaleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BirdEyeMainWindow::applyToolBarSetting);
    // clicked is not sent by setChecked and comes once per choice; toggled would fire twice, for
    // the button going off and for the one going on.
    connect(w.singleColorRadioButton, &QRadioButton::clicked, this, &BirdEyeMainWindow::applyToolBarSetting);
    connect(w.singleColorWidget, &guimisc::widget::ColorEditWidget::colorChanged, this,
            &BirdEyeMainWindow::applyToolBarSetting);
    connect(w.addOrSubRadioButton, &QRadioButton::clicked, this, &BirdEyeMainWindow::applyToolBarSetting);
    connect(w.addOrSubSettingButton, &QPushButton::clicked, this, &BirdEyeMainWindow::editAddOrSubSetting);
    connect(w.colorMapRadioButton, &QRadioButton::clicked, this, &BirdEyeMainWindow::applyToolBarSetting);
    connect(w.colorMapSettingButton, &QPushButton::clicked, this, &BirdEyeMainWindow::editColorMapSetting);
    connect(w.singleColorRadioButton, &QRadioButton::toggled, w.singleColorWidget, &QWidget::setEnabled);
    connect(w.addOrSubRadioButton, &QRadioButton::toggled, w.addOrSubSettingButton, &QWidget::setEnabled);
    connect(w.colorMapRadioButton, &QRadioButton::toggled, w.colorMapSettingButton, &QWidget::setEnabled);

    // applyToolBarSetting reads m_view, so nothing before this line may set off a connected
    // signal.
    m_view = new BirdEyeView(mapper, this);
    setWindowTitle(tr("Bird's eye window"));
    setWindowIcon(QIcon(QStringLiteral(":/images/iconVis3D.png")));
    setCentralWidget(m_view);
    addToolBar(m_toolBar);
    updateToolBar();
}

BirdEyeMainWindow::~BirdEyeMainWindow() = default;

QMdiSubWindow* BirdEyeMainWindow::openInMdiArea(guimisc::colormapper::ElevationColorMapper* mapper, QMdiArea* area)
{
    auto window = new BirdEyeMainWindow(mapper, area);
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setWindowIcon(window->windowIcon());
    // 600 x 600, wider when the tool bar needs it, so that all of it shows
    // (no wider than the area).
    const int frame = 2 * sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub) + 4;
    const int width = std::max(600, window->m_toolBar->sizeHint().width() + frame);
    // Example: a tool bar of 700 and a frame of 12 ask for 712; a viewport 650 wide cuts that to
    // 650, while one of 500 still gives 600.
    sub->setGeometry(0, 0, std::min(width, std::max(600, area->viewport()->width())), 600);
    return sub;
}

BirdEyeView* BirdEyeMainWindow::view() const { return m_view; }

void BirdEyeMainWindow::updateToolBar()
{
    ToolBarWidgets& w = *m_widgets;
    const BirdEyeViewSetting& s = m_view->setting();
    // Signals stay blocked until all is filled in. Otherwise moving the spin box from 0.1 to 1.0
    // would call applyToolBarSetting, which would write the not yet filled colour of
    // singleColorWidget over the view's own. The enabled states also stay as the constructor set
    // them, which suits single colour mode, the one a new view starts in.
    QWidget* blocked[] = {w.backgroundColorWidget, w.zScaleSpinBox,       w.singleColorRadioButton,
                          w.addOrSubRadioButton,   w.colorMapRadioButton, w.singleColorWidget};
    for (QWidget* widget : blocked) {
        widget->blockSignals(true);
    }
    w.backgroundColorWidget->setColor(s.backgroundColor.value());
    w.zScaleSpinBox->setValue(s.zScale.value());
    switch (s.colorMode.value()) {
    case BirdEyeViewSetting::SingleColor: w.singleColorRadioButton->setChecked(true); break;
    case BirdEyeViewSetting::AddOrSub: w.addOrSubRadioButton->setChecked(true); break;
    case BirdEyeViewSetting::ColorMap: w.colorMapRadioButton->setChecked(true); break;
    default: break;
    }
    w.singleColorWidget->setColor(s.singleColor.value());
    for (QWidget* widget : blocked) {
        widget->blockSignals(false);
    }
}

void BirdEyeMainWindow::applyToolBarSetting()
{
    const ToolBarWidgets& w = *m_widgets;
    // Starts from the view's setting so that the dialogs' values, which the tool bar does not
    // show, are kept.
    BirdEyeViewSetting s = m_view->setting();
    s.backgroundColor = w.backgroundColorWidget->color();
    s.zScale = w.zScaleSpinBox->value();
    if (w.singleColorRadioButton->isChecked()) {
        s.colorMode = BirdEyeViewSetting::SingleColor;
        // The single colour is taken over only in its own mode; the other modes keep the stored
        // one.
        s.singleColor = w.singleColorWidget->color();
    } else if (w.addOrSubRadioButton->isChecked()) {
        s.colorMode = BirdEyeViewSetting::AddOrSub;
    } else if (w.colorMapRadioButton->isChecked()) {
        s.colorMode = BirdEyeViewSetting::ColorMap;
    }
    m_view->setSetting(s);
}

void BirdEyeMainWindow::editAddOrSubSetting()
{
    AddOrSubSettingDialog dialog(this);
    dialog.setSetting(m_view->setting());
    // Cancel leaves the view untouched, since the dialog worked on its own copy.
    if (dialog.exec() == QDialog::Accepted) {
        m_view->setSetting(dialog.setting());
    }
}

void BirdEyeMainWindow::editColorMapSetting()
{
    ColorMapSettingDialog dialog(this);
    dialog.setSetting(m_view->setting());
    if (dialog.exec() == QDialog::Accepted) {
        m_view->setSetting(dialog.setting());
    }
}

void BirdEyeMainWindow::closeEvent(QCloseEvent* event)
{
    // The parent is the MDI sub-window once openInMdiArea has wrapped this window; hiding it lets
    // it be shown again later. Without a parent the ignored event leaves the window open.
    if (parentWidget()) {
        parentWidget()->hide();
    }
    event->ignore();
}

} // namespace landforge
