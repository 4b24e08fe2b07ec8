#pragma once

#include "mvc/core/UserQuestions.h"

#include <QPointer>
#include <QWidget>

namespace mvc {
namespace util {

// The door of the questions to the user that a window answers: every
// message box and dialog is parented to it (to none while it is null or
// gone), the boxes are Qt's message boxes.
class WindowQuestions : public core::UserQuestions {
public:
    explicit WindowQuestions(QWidget* window);
    ~WindowQuestions() override;

    void tell(Kind kind, const QString& title, const QString& text) override;
    void tellUnlessSilenced(const QString& title, const QString& text, const QString& key) override;
    bool askYesNo(const QString& title, const QString& text) override;
    bool runDialog(const std::function<QDialog*(QWidget* parent)>& make,
                   const std::function<void(QDialog* dialog)>& accepted) override;
    QWidget* windowParent() const override;

private:
    QPointer<QWidget> m_window;
};

} // namespace util
} // namespace mvc
