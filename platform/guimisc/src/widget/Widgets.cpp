/*
 * Small input and display widgets for colours, numbers, opacity, paths and mouse positions, and a
 * holder for one exchangeable child widget. The editing widgets share a pattern: a setter updates
 * what is shown, user input takes the same path or a handler beside it, and a signal reports the
 * new value. The opacity and path widgets keep no copy of their value but read it from the child
 * control. The two path widgets share their layout and text conversion through helper functions.
 */
#include "guimisc/widget/ColorEditWidget.h"
#include "guimisc/widget/DirnameEditWidget.h"
#include "guimisc/widget/FilenameEditWidget.h"
#include "guimisc/widget/MousePositionWidget.h"
#include "guimisc/widget/RealNumberEditWidget.h"
#include "guimisc/widget/TransparencyWidget.h"
#include "guimisc/widget/WidgetContainerWidget.h"
#include "guimisc/LastIODirectory.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace guimisc {
namespace widget {

// ColorEditWidget

ColorEditWidget::ColorEditWidget(QWidget* parent) : QLabel(parent), m_color{Qt::black}
{
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    // A swatch wide enough to show its colour and to be hit, also in a
    // tool bar, which gives a widget no more than its size hint.
    setMinimumSize(36, 20);
    setCursor(Qt::PointingHandCursor);
    // Brings the palette in line with the initial black before the first paint.
    updateLook();
}

ColorEditWidget::~ColorEditWidget() {}

QColor ColorEditWidget::color() const { return m_color; }

// The look is refreshed in any case, but the signal is sent only for a different colour, so two
// widgets that set each other's colour do not loop.
void ColorEditWidget::setColor(const QColor& color)
{
    bool changed = (color != m_color);
    m_color = color;
    updateLook();
    if (changed) {
        emit colorChanged(m_color);
    }
}

void ColorEditWidget::openDialog()
{
    QColor c = QColorDialog::getColor(m_color, this);
    // A cancelled dialog returns an invalid colour, and the old one is kept.
    if (!c.isValid()) {
        return;
    }
    setColor(c);
}

void ColorEditWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && isEnabled()) {
        openDialog();
        return;
    }
    QLabel::mousePressEvent(e);
}

void ColorEditWidget::paintEvent(QPaintEvent* e)
{
    {
        // The swatch is filled first so that the label draws its frame and contents on top. The
        // inner block ends this painter before QLabel opens its own, as a widget can have only one
        // active painter at a time.
        QPainter painter(this);
        painter.fillRect(contentsRect(), m_color.isValid() ? m_color : QColor(Qt::white));
    }
    QLabel::paintEvent(e);
}

void ColorEditWidget::updateLook()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, m_color.isValid() ? m_color : QColor(Qt::white));
    // Text is black on light colours and white on dark ones: yellow has lightness 127 and gets
    // white, white has 255 and gets black.
    p.setColor(QPalette::WindowText, m_color.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
    setPalette(p);
    update();
}

// RealNumberEditWidget

RealNumberEditWidget::RealNumberEditWidget(QWidget* parent) : QLineEdit(parent), m_value{0}, m_valid{true}
{
    setText("0");
    // textEdited is sent for user input but not for setText(). So setValue() does not come back
    // through the handler, which would replace m_value by the number rounded to 15 digits.
    connect(this, SIGNAL(textEdited(QString)), this, SLOT(handleTextEdited(QString)));
}

RealNumberEditWidget::~RealNumberEditWidget() {}

double RealNumberEditWidget::value() const { return m_value; }

bool RealNumberEditWidget::hasValidValue() const { return m_valid; }

// Sends the signal even if the value is the same as before. A NaN or infinite value is stored and
// shown, but hasValidValue() then returns false.
void RealNumberEditWidget::setValue(double value)
{
    m_value = value;
    m_valid = std::isfinite(value);
    setText(QString::number(value, 'g', 15));
    emit valueChanged(m_value);
}

// Unreadable text marks the input invalid but keeps the last good number and sends no signal.
// Typing "1e3" gives 1 after the first key, still 1 but invalid at "1e", then 1000. The conversion
// uses the C locale, so the decimal sign is a point whatever the user's language.
void RealNumberEditWidget::handleTextEdited(const QString& text)
{
    bool ok;
    double v = text.trimmed().toDouble(&ok);
    m_valid = ok && std::isfinite(v);
    if (!m_valid) {
        return;
    }
    m_value = v;
    emit valueChanged(m_value);
}

// TransparencyWidget

TransparencyWidget::TransparencyWidget(QWidget* parent) : QWidget(parent), m_slider{new QSlider(Qt::Horizontal, this)}
{
    m_slider->setObjectName("opacitySlider");
    m_slider->setRange(0, 100);
    m_slider->setValue(100);
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Transparent"), this));
    layout->addWidget(m_slider, 1);
    layout->addWidget(new QLabel(tr("Opaque"), this));
    // The slider's signal is passed on directly. It is sent on a change only, whether by the user
    // or by setOpacity().
    connect(m_slider, SIGNAL(valueChanged(int)), this, SIGNAL(opacityChanged(int)));
}

TransparencyWidget::~TransparencyWidget() {}

int TransparencyWidget::opacity() const { return m_slider->value(); }

// The slider limits the value to its range, so 150 becomes 100 and -5 becomes 0.
void TransparencyWidget::setOpacity(int opacity) { m_slider->setValue(opacity); }

// DirnameEditWidget

namespace {

// A path edit: the line edit stretched, its browse button beside it.
void layOutPathEdit(QWidget* owner, QLineEdit* edit, QPushButton* button)
{
    edit->setObjectName("lineEdit");
    button->setObjectName("browseButton");
    auto layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
}

// Undoes the toNativeSeparators() of the setters, so callers get forward slashes: on Windows
// "C:\data" in the edit is read as "C:/data". Blanks around the path are dropped.
QString pathIn(const QLineEdit* edit) { return QDir::fromNativeSeparators(edit->text().trimmed()); }

} // namespace

DirnameEditWidget::DirnameEditWidget(QWidget* parent)
    : QWidget(parent), m_edit{new QLineEdit(this)}, m_button{new QPushButton(tr("..."), this)}
{
    layOutPathEdit(this, m_edit, m_button);
    connect(m_button, SIGNAL(clicked()), this, SLOT(browse()));
    // The signal carries the text as it stands in the edit, with native separators and surrounding
    // blanks. A receiver that needs the normalised path calls dirname().
    connect(m_edit, SIGNAL(textChanged(QString)), this, SIGNAL(dirnameChanged(QString)));
}

DirnameEditWidget::~DirnameEditWidget() {}

QString DirnameEditWidget::dirname() const { return pathIn(m_edit); }

void DirnameEditWidget::setDirname(const QString& dirname) { m_edit->setText(QDir::toNativeSeparators(dirname)); }

void DirnameEditWidget::browse()
{
    QString start = dirname().isEmpty() ? LastIODirectory::get() : dirname();
    QString d = QFileDialog::getExistingDirectory(this, tr("Select Folder"), start);
    // A null string means the dialog was cancelled.
    if (d.isNull()) {
        return;
    }
    setDirname(d);
}

// FilenameEditWidget

FilenameEditWidget::FilenameEditWidget(QWidget* parent)
    : QWidget(parent), m_edit{new QLineEdit(this)}, m_button{new QPushButton(tr("..."), this)}, m_saveMode{true}
{
    layOutPathEdit(this, m_edit, m_button);
    connect(m_button, SIGNAL(clicked()), this, SLOT(browse()));
    connect(m_edit, SIGNAL(textChanged(QString)), this, SIGNAL(filenameChanged(QString)));
}

FilenameEditWidget::~FilenameEditWidget() {}

QString FilenameEditWidget::filename() const { return pathIn(m_edit); }

void FilenameEditWidget::setFilename(const QString& filename) { m_edit->setText(QDir::toNativeSeparators(filename)); }

void FilenameEditWidget::setFilter(const QString& filter) { m_filter = filter; }

void FilenameEditWidget::setSaveMode(bool save) { m_saveMode = save; }

// Opens the dialog at the current name, or in the last used directory if the edit is empty.
// Cancelling changes neither the text nor the confirmation.
void FilenameEditWidget::browse()
{
    QString start = filename().isEmpty() ? LastIODirectory::get() : filename();
    QString f;
    if (m_saveMode) {
        f = QFileDialog::getSaveFileName(this, tr("Select File"), start, m_filter);
    } else {
        f = QFileDialog::getOpenFileName(this, tr("Select File"), start, m_filter);
    }
    if (f.isNull()) {
        return;
    }
    setFilename(f);
    // The save dialog itself asks before an existing file is chosen, so the name is remembered as
    // agreed to. It is read back through filename(), after setFilename(), to have the same form as
    // in the later comparison. The open dialog asks no such question, so it clears the name.
    m_confirmed = m_saveMode ? filename() : QString();
}

// True while the edit still holds the name picked in the save dialog. Typing another name makes it
// false, and the caller has to ask about replacement itself.
bool FilenameEditWidget::replacementConfirmed() const
{
    return m_saveMode && !m_confirmed.isEmpty() && filename() == m_confirmed;
}

// WidgetContainerWidget

WidgetContainerWidget::WidgetContainerWidget(QWidget* parent) : QWidget(parent), m_widget{nullptr}
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WidgetContainerWidget::~WidgetContainerWidget() {}

// Takes ownership of the widget and deletes the one held before; nullptr just empties the
// container.
void WidgetContainerWidget::setWidget(QWidget* widget)
{
    // Without this exit, setting the same widget again would delete it and then go on using it.
    if (widget == m_widget) {
        return;
    }
    if (m_widget != nullptr) {
        layout()->removeWidget(m_widget);
        delete m_widget;
    }
    m_widget = widget;
    if (m_widget == nullptr) {
        return;
    }
    m_widget->setParent(this);
    layout()->addWidget(m_widget);
    // setParent() hides a widget, so it has to be shown explicitly.
    m_widget->show();
}

QWidget* WidgetContainerWidget::widget() const { return m_widget; }

// MousePositionWidget

MousePositionWidget::MousePositionWidget(QWidget* parent)
    : QWidget(parent), m_xLabel{new QLabel(this)}, m_yLabel{new QLabel(this)},
      m_hasPosition{false}, m_format{'f'}, m_digits{2}
{
    m_xLabel->setObjectName("xLabel");
    m_yLabel->setObjectName("yLabel");
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("X:", this));
    layout->addWidget(m_xLabel);
    layout->addWidget(new QLabel("Y:", this));
    layout->addWidget(m_yLabel);
    m_xLabel->setMinimumWidth(80);
    m_yLabel->setMinimumWidth(80);
    updateLabels();
}

MousePositionWidget::~MousePositionWidget() {}

// An unknown format falls back to 'f', and negative digits become 0. For 'f' and 'e' the digits
// count decimals, for 'g' significant digits.
void MousePositionWidget::setPrecision(char format, int digits)
{
    if (format != 'f' && format != 'g' && format != 'e' && format != 'G' && format != 'E') {
        format = 'f';
    }
    m_format = format;
    m_digits = std::max(0, digits);
    updateLabels();
}

void MousePositionWidget::clear()
{
    m_hasPosition = false;
    updateLabels();
}

QString MousePositionWidget::xText() const { return m_xLabel->text(); }

QString MousePositionWidget::yText() const { return m_yLabel->text(); }

void MousePositionWidget::updatePosition(const QPointF& position)
{
    m_position = position;
    m_hasPosition = true;
    updateLabels();
}

void MousePositionWidget::setOffset(const QPointF& offset)
{
    m_offset = offset;
    updateLabels();
}

// The offset is added only for display, so setOffset() can change the shown numbers without a new
// mouse position. Position (1.234, 5) with offset (10, 0), format 'f' and 2 digits shows "11.23"
// and "5.00". After clear() both labels are empty until the next updatePosition().
void MousePositionWidget::updateLabels()
{
    if (!m_hasPosition) {
        m_xLabel->setText(QString());
        m_yLabel->setText(QString());
        return;
    }
    QPointF p = m_position + m_offset;
    m_xLabel->setText(QString::number(p.x(), m_format, m_digits));
    m_yLabel->setText(QString::number(p.y(), m_format, m_digits));
}

} // namespace widget
} // namespace guimisc
