/*
 * Shows a message, a Cancel button and a progress bar that stays hidden until showProgressBar. The
 * dialog is not modal, and a click on Cancel is passed on through canceled without closing it
 * here.
 */
#include "mvc/internal/WaitDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace mvc {
namespace internal {

WaitDialog::WaitDialog(QWidget* parent) :
    QDialog(parent),
    m_label(new QLabel(this)),
    m_progressBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("WaitDialog"));
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_progressBar);
    auto button = new QPushButton(tr("Cancel"), this);
    button->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(button, 0, Qt::AlignRight);
    m_progressBar->hide();
    connect(button, &QPushButton::clicked, this, &WaitDialog::canceled);
    setModal(false);
}

WaitDialog::~WaitDialog() = default;

void WaitDialog::showProgressBar() { m_progressBar->show(); }

void WaitDialog::setRange(int min, int max) { m_progressBar->setRange(min, max); }

void WaitDialog::setUnknownLimitMode(int limit) { m_unknownLimit = limit; }

void WaitDialog::setProgress(int progress)
{
    int value = progress;
    // With a limit set, values past the maximum wrap round instead of sticking at the end. For a
    // range of 0 to 10 and a limit of 1000, progress 25 shows as 25 % 11 = 3.
    if (m_unknownLimit > 0 && value > m_progressBar->maximum()) {
        const int span = m_progressBar->maximum() - m_progressBar->minimum() + 1;
        value = m_progressBar->minimum() + (value % m_unknownLimit) % (span > 0 ? span : 1);
    }
    // QProgressBar ignores values outside its range, so they are clamped first.
    m_progressBar->setValue(qBound(m_progressBar->minimum(), value, m_progressBar->maximum()));
}

void WaitDialog::setMessage(const QString& message) { m_label->setText(message); }

} // namespace internal
} // namespace mvc
