#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QDialog;
class QWidget;

namespace mvc {
namespace core {

// The one door through which the items of a model, their undo commands and
// the helpers they call ask the user something or tell him something: the
// message boxes, the dialogs and the parent of a helper's wait window. The
// application gives each model the door it answers through
// (Model::setQuestions; util::WindowQuestions parents everything to the
// project window); an item reaches it through ModelItem::questions() and
// never shows a window of its own.
class UserQuestions {
public:
    enum class Kind { Information, Warning, Critical };

    UserQuestions() = default;
    UserQuestions(const UserQuestions&) = delete;
    UserQuestions& operator=(const UserQuestions&) = delete;
    virtual ~UserQuestions() = default;

    // A message box of the kind with the title, the text and an OK button;
    // returns once the user closed it.
    virtual void tell(Kind kind, const QString& title, const QString& text) = 0;
    // An information box with a "Do not show this message again" box: once
    // the user ticked it, the message of this key is not shown again (the
    // choice is kept in the settings).
    virtual void tellUnlessSilenced(const QString& title, const QString& text, const QString& key) = 0;
    // A warning box with the title, the text and the buttons Yes and No (No
    // the default); returns false only when the user answered No.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // Runs the dialog that make builds for the parent it is given, modally.
    // A dialog the user accepts is handed to accepted before it is deleted;
    // returns whether it was accepted.
    virtual bool runDialog(const std::function<QDialog*(QWidget* parent)>& make,
                           const std::function<void(QDialog* dialog)>& accepted) = 0;
    // The parent of the windows that a helper shows while it works for an
    // item (the wait dialog of an outside program); null for none.
    virtual QWidget* windowParent() const = 0;

    void information(const QString& title, const QString& text) { tell(Kind::Information, title, text); }
    void warning(const QString& title, const QString& text) { tell(Kind::Warning, title, text); }
    void critical(const QString& title, const QString& text) { tell(Kind::Critical, title, text); }
};

// The door of the questions asked outside a model: Qt's boxes and dialogs
// without a parent.
UserQuestions& questionsWithoutWindow();

// Asks through the door with a dialog of type Dialog, which make builds for
// the parent it is given: what read takes from the dialog the user
// accepted, none after Cancel.
template <class Dialog, class Make, class Read>
auto askWithDialog(UserQuestions& questions, Make make, Read read)
{
    std::optional<decltype(read(std::declval<const Dialog&>()))> answer;
    questions.runDialog([&](QWidget* parent) -> QDialog* { return make(parent); },
                        [&](QDialog* dialog) { answer = read(static_cast<const Dialog&>(*dialog)); });
    return answer;
}

} // namespace core
} // namespace mvc
