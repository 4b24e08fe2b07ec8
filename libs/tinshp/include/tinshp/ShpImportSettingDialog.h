#pragma once

#include "TinshpExport.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <string>

namespace tinshp {

// The name and value choices of a shapefile import in one dialog, with a
// choice of text encoding that decodes the attribute table anew. Refuses the
// same column for name and value while a value widget is shown.
class TINSHP_EXPORT ShpImportSettingDialog : public QDialog {
    Q_OBJECT

public:
    enum NameSetting : int { NameLoad = 0, NameAuto = 1 };
    enum ValueSetting : int { ValueLoad = 0, ValueSpecify = 1 };

    ShpImportSettingDialog(const std::string& shpFileName, QWidget* parent);
    ~ShpImportSettingDialog() override;

    NameSetting nameSetting() const;
    int nameIndex() const;
    ValueSetting valueSetting() const;
    int valueIndex() const;
    // Shows the caller's value widget and with it the "Value" group.
    void setValueSpecifyWidget(QWidget* widget);

public slots:
    void accept() override;

private slots:
    void updateTable();

private:
    struct Form;

    void setLabels(const QStringList& labels);
    void setData(const QList<QList<QVariant>>& rows);

    std::string m_shpFileName;
    Form* m_form;
};

} // namespace tinshp
