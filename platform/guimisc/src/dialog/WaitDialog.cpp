/*
 * A non-modal dialog with a message, an optional progress bar and a cancel button. The button, the
 * close box and Escape lead to handleCancel, which records the request and emits canceled once;
 * hiding the dialog is left to its owner. Progress is stored as given and mapped to the bar in
 * updateBar, so range, limit and progress may be set in any order.
 */
#include "guimisc/dialog/WaitDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace guimisc {
namespace dialog {

WaitDialog::WaitDialog(QWidget* parent)
    : QDialog(parent), m_label{new QLabel(this)}, m_progressBar{new QProgressBar(this)},
      m_cancelButton{new QPushButton(tr("Cancel"), this)}, m_minimum{0}, m_maximum{100}, m_progress{0},
      m_unknownLimit{0}, m_canceled{false}
{
    setObjectName("WaitDialog");
    setWindowTitle(tr("Please wait"));
    setModal(false);
    m_label->setObjectName("messageLabel");
    m_label->setText(tr("Please wait..."));
    m_label->setWordWrap(true);
    m_progressBar->setObjectName("progressBar");
    m_progressBar->setRange(m_minimum, m_maximum);
    m_progressBar->setValue(m_minimum);
    m_progressBar->setTextVisible(false);
    m_progressBar->hide();
    m_cancelButton->setObjectName("cancelButton");

    auto buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(m_cancelButton, SIGNAL(clicked()), this, SLOT(handleCancel()));
}

WaitDialog::~WaitDialog() {}

void WaitDialog::setMessage(const QString& message) { m_label->setText(message); }

QString WaitDialog::message() const { return m_label->text(); }

void WaitDialog::showProgressBar() { m_progressBar->show(); }

void WaitDialog::hideProgressBar() { m_progressBar->hide(); }

void WaitDialog::setRange(int minimum, int maximum)
{
    if (maximum < minimum) {
        std::swap(minimum, maximum);
    }
    m_minimum = minimum;
    m_maximum = maximum;
    m_progressBar->setRange(minimum, maximum);
    updateBar();
}

void WaitDialog::setUnknownLimitMode(int limit)
{
    // Zero or a negative limit switches the cycling mode off.
    m_unknownLimit = limit > 0 ? limit : 0;
    updateBar();
}

void WaitDialog::setProgress(int progress)
{
    m_progress = progress;
    updateBar();
}

int WaitDialog::progress() const { return m_progress; }

int WaitDialog::shownProgress() const { return m_progressBar->value(); }

void WaitDialog::disableCancelButton() { m_cancelButton->setDisabled(true); }

bool WaitDialog::isCanceled() const { return m_canceled; }

void WaitDialog::updateBar()
{
    int span = m_maximum - m_minimum;
    int shown;
    if (m_progress <= m_minimum || span == 0) {
        shown = m_minimum;
    } else if (m_unknownLimit > 0) {
        // cycle through the range once every m_unknownLimit steps
        long long steps = static_cast<long long>(m_progress - m_minimum) % m_unknownLimit;
        // With range 0 to 100 and limit 40, progress 50 leaves 10 steps and shows 25. At 40 the
        // bar is back at the minimum, and it never reaches the maximum in this mode. The long long
        // product avoids int overflow.
        shown = m_minimum + static_cast<int>(steps * span / m_unknownLimit);
    } else {
        shown = std::min(m_progress, m_maximum);
    }
    m_progressBar->setValue(shown);
}

void WaitDialog::handleCancel()
{
    if (m_canceled) {
        return;
    }
    // Set before the signal, so slots already see isCanceled() as true and a nested call returns
    // early.
    m_canceled = true;
    m_cancelButton->setDisabled(true);
    emit canceled();
}

void WaitDialog::closeEvent(QCloseEvent* e)
{
    // closing the box is a cancel; the owner hides it
    e->ignore();
    // A disabled button also blocks cancelling through the close box, as it does for Escape.
    if (m_cancelButton->isEnabled()) {
        handleCancel();
    }
}

void WaitDialog::keyPressEvent(QKeyEvent* e)
{
    // QDialog would reject and hide the dialog on Escape, so the key is used up here even when
    // cancelling is disabled.
    if (e->key() == Qt::Key_Escape) {
        if (m_cancelButton->isEnabled()) {
            handleCancel();
        }
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace dialog
} // namespace guimisc
