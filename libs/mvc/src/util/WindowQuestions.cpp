/*
 * Puts questions and messages to the user in modal boxes and dialogs above a given window. Code
 * that has no window shares one instance with a null parent.
 */
#include "mvc/util/WindowQuestions.h"

#include "guimisc/dialog/InformationDialog.h"

#include <QDialog>
#include <QMessageBox>

#include <memory>

namespace mvc {
namespace core {

UserQuestions& questionsWithoutWindow()
{
    // Made at the first call and shared from then on; callers get a reference and must not delete
    // it.
    static util::WindowQuestions withoutWindow(nullptr);
    return withoutWindow;
}

} // namespace core

namespace util {

WindowQuestions::WindowQuestions(QWidget* window) : m_window(window) {}

WindowQuestions::~WindowQuestions() = default;

void WindowQuestions::tell(Kind kind, const QString& title, const QString& text)
{
    switch (kind) {
    case Kind::Information: QMessageBox::information(m_window, title, text); break;
    case Kind::Warning: QMessageBox::warning(m_window, title, text); break;
    case Kind::Critical: QMessageBox::critical(m_window, title, text); break;
    }
}

void WindowQuestions::tellUnlessSilenced(const QString& title, const QString& text, const QString& key)
{
    guimisc::dialog::InformationDialog::information(m_window, title, text, key);
}

bool WindowQuestions::askYesNo(const QString& title, const QString& text)
{
    // No is the default button and also what Escape or closing the box gives, so the answer is
    // true just for Yes.
    return QMessageBox::warning(m_window, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
           QMessageBox::No;
}

bool WindowQuestions::runDialog(const std::function<QDialog*(QWidget* parent)>& make,
                                const std::function<void(QDialog* dialog)>& accepted)
{
    // Owned here in spite of its parent, so it is freed on return, also when rejected. A null from
    // make counts as not accepted.
    const std::unique_ptr<QDialog> dialog(make(m_window));
    if (!dialog || dialog->exec() != QDialog::Accepted) {
        return false;
    }
    if (accepted) {
        // Runs while the dialog still exists, so its fields can be read; the pointer must not be
        // kept.
        accepted(dialog.get());
    }
    return true;
}

QWidget* WindowQuestions::windowParent() const { return m_window; }

} // namespace util
} // namespace mvc
