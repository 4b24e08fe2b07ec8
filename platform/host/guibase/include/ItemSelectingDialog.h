#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;

// Lets the user pick one item from a list: a message, a combo box, OK and
// Cancel.
class ItemSelectingDialog : public QDialog {
    Q_OBJECT

public:
    explicit ItemSelectingDialog(QWidget* parent = nullptr);
    ~ItemSelectingDialog() override;

    void setMessage(const QString& message);
    // Replaces the entries (text only); the first becomes current.
    void setItems(const QStringList& items);
    // The current entry, -1 when there is none.
    int selectedIndex() const;
    void setSelectedIndex(int index);

    QComboBox* comboBox() const;

private:
    QLabel* m_label;
    QComboBox* m_comboBox;
};
