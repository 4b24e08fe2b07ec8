/*
 * Runs the OK, Cancel and Apply cycle around one widget. OK and Apply ask the widget for a new
 * command and hand it to the subclass through pushCommand(). m_applied records that an Apply is
 * still open, which decides whether Cancel has a change to take back.
 */
#include "ModifyCommandDialog.h"
#include "ModifyCommandWidget.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

ModifyCommandDialog::ModifyCommandDialog(QWidget* parent)
    : QDialog(parent), m_layout(new QVBoxLayout(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this))
{
    // The buttons are the layout's first item; setWidget() later inserts at index 0, which puts
    // the widget above them.
    m_layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ModifyCommandDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ModifyCommandDialog::reject);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &ModifyCommandDialog::apply);
}

ModifyCommandDialog::~ModifyCommandDialog() {}

ModifyCommandWidget* ModifyCommandDialog::widget() const { return m_widget; }

void ModifyCommandDialog::setWidget(ModifyCommandWidget* widget)
{
    if (m_widget != nullptr) {
        m_layout->removeWidget(m_widget);
        delete m_widget;
    }
    m_widget = widget;
    if (widget != nullptr) {
        widget->setParent(this);
        m_layout->insertWidget(0, widget);
    }
}

void ModifyCommandDialog::accept()
{
    QUndoCommand* command = m_widget != nullptr ? m_widget->createModifyCommand(false) : nullptr;
    if (command != nullptr) {
        pushCommand(command);
    }
    m_applied = false;
    QDialog::accept();
}

void ModifyCommandDialog::reject()
{
    // Called once however often Apply was pressed, so the subclass has to take back all those
    // commands together.
    if (m_applied) {
        cancelAppliedCommand();
        m_applied = false;
    }
    QDialog::reject();
}

void ModifyCommandDialog::apply()
{
    QUndoCommand* command = m_widget != nullptr ? m_widget->createModifyCommand(true) : nullptr;
    // m_applied keeps its value here, so an earlier Apply can still be cancelled.
    if (command == nullptr) {
        return;
    }
    pushCommand(command);
    m_applied = true;
}
