#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace landforge {

// While it lives, user input (mouse, keys, wheel, shortcuts, context menus,
// window closing) reaches only the allowed widget and its children, so that
// no other command of the editor can start. Escape, wherever it is pressed,
// calls onEscape (when given) instead.
class InputGuard : public QObject {
public:
    InputGuard(QWidget* allowed, std::function<void()> onEscape = {});
    ~InputGuard() override;
    InputGuard(const InputGuard&) = delete;
    InputGuard& operator=(const InputGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_allowed;
    std::function<void()> m_onEscape;
};

} // namespace landforge
