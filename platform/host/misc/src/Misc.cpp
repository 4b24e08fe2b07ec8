#include <QLineF>

#include "InformationDialog.h"
#include "Umbo.h"
#include "guimisc/FileSupport.h"
#include "guimisc/StringSupport.h"
#include "guimisc/dialog/InformationDialog.h"

double Umbo::distance(const QPointF& a, const QPointF& b) { return QLineF(a, b).length(); }

QString Umbo::getTempFileName(const QString& folder) { return guimisc::FileSupport::getTempFileName(folder); }

std::string Umbo::toStr(const QString& text) { return guimisc::StringSupport::toStr(text); }

void InformationDialog::warning(QWidget* parent, const QString& title, const QString& message, const QString& name)
{
    guimisc::dialog::InformationDialog::information(parent, title, message, name);
}
