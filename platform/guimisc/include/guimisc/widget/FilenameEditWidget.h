#pragma once

#include "../GuimiscExport.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace guimisc {
namespace widget {

// A file name: a line edit with a browse button that opens a save or open
// file dialog with the filter.
class GUIMISC_EXPORT FilenameEditWidget : public QWidget {
    Q_OBJECT

public:
    explicit FilenameEditWidget(QWidget* parent = nullptr);
    ~FilenameEditWidget() override;

    QString filename() const;
    void setFilename(const QString& filename);
    void setFilter(const QString& filter);
    void setSaveMode(bool save);
    // Whether the name is the one the save dialog gave, unchanged since:
    // that dialog asked before the user chose an existing file, a typed
    // name was asked about by no one.
    bool replacementConfirmed() const;

signals:
    void filenameChanged(const QString& filename);

private slots:
    void browse();

private:
    QLineEdit* m_edit;
    QPushButton* m_button;
    QString m_filter;
    bool m_saveMode;
    QString m_confirmed;
};

} // namespace widget
} // namespace guimisc
