#pragma once

#include "../GuimiscExport.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace guimisc {
namespace dialog {

// A modeless box with a message, an optional progress bar and a Cancel button.
class GUIMISC_EXPORT WaitDialog : public QDialog {
    Q_OBJECT

public:
    explicit WaitDialog(QWidget* parent = nullptr);
    ~WaitDialog() override;

    void setMessage(const QString& message);
    QString message() const;

    void showProgressBar();
    void hideProgressBar();
    void setRange(int minimum, int maximum);
    // With a limit > 0 the end of the work is not known: progress values run
    // on past the maximum and the bar cycles once per limit steps.
    // A limit <= 0 switches the mode off.
    void setUnknownLimitMode(int limit);
    void setProgress(int progress);

    int progress() const;
    // The value the bar shows, always within the range.
    int shownProgress() const;

    void disableCancelButton();
    bool isCanceled() const;

signals:
    void canceled();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private slots:
    void handleCancel();

private:
    void updateBar();

    QLabel* m_label;
    QProgressBar* m_progressBar;
    QPushButton* m_cancelButton;
    int m_minimum;
    int m_maximum;
    int m_progress;
    int m_unknownLimit;
    bool m_canceled;
};

} // namespace dialog
} // namespace guimisc
