/*
 * Builds the dialog as a label, a combo box and a button box stacked vertically, and keeps the
 * selection in the combo box alone. Both buttons merely close the dialog, so the choice survives
 * Cancel and callers must check the dialog's result before using the index.
 */
#include "ItemSelectingDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

ItemSelectingDialog::ItemSelectingDialog(QWidget* parent)
    : QDialog(parent), m_label(new QLabel(this)), m_comboBox(new QComboBox(this))
{
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_comboBox);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ItemSelectingDialog::~ItemSelectingDialog() {}

void ItemSelectingDialog::setMessage(const QString& message) { m_label->setText(message); }

void ItemSelectingDialog::setItems(const QStringList& items)
{
    m_comboBox->clear();
    m_comboBox->addItems(items);
    // An empty list gives -1, so selectedIndex() reports no choice rather than entry 0.
    m_comboBox->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

int ItemSelectingDialog::selectedIndex() const { return m_comboBox->currentIndex(); }

void ItemSelectingDialog::setSelectedIndex(int index) { m_comboBox->setCurrentIndex(index); }

QComboBox* ItemSelectingDialog::comboBox() const { return m_comboBox; }
