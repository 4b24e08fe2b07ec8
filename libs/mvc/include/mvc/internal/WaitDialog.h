#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace mvc {
namespace internal {

// A small modeless dialog with a message, a progress bar and a Cancel button.
class WaitDialog : public QDialog {
    Q_OBJECT

public:
    explicit WaitDialog(QWidget* parent);
    ~WaitDialog() override;

    void showProgressBar();
    void setRange(int min, int max);
    // Progress beyond the maximum wraps around modulo limit.
    void setUnknownLimitMode(int limit);
    void setProgress(int progress);
    void setMessage(const QString& message);

signals:
    void canceled();

private:
    QLabel* m_label;
    QProgressBar* m_progressBar;
    int m_unknownLimit = 0;
};

} // namespace internal
} // namespace mvc
