/*
 * Forwards the host's Umbo helpers and InformationDialog to the guimisc library, so that callers
 * need only the two host headers. The plan distance alone is worked out here, through QLineF.
 */
#include <QDomElement>
#include <QLineF>
#include <QXmlStreamWriter>

#include "InformationDialog.h"
#include "Umbo.h"
#include "guimisc/FileSupport.h"
#include "guimisc/QUndoCommandSupport.h"
#include "guimisc/StringSupport.h"
#include "guimisc/dialog/InformationDialog.h"
#include "guimisc/xml/XmlSupport.h"

double Umbo::distance(const QPointF& a, const QPointF& b) { return QLineF(a, b).length(); }

QString Umbo::getTempFileName(const QString& folder) { return guimisc::FileSupport::getTempFileName(folder); }

std::string Umbo::toStr(const QString& text) { return guimisc::StringSupport::toStr(text); }

void InformationDialog::warning(QWidget* parent, const QString& title, const QString& message, const QString& name)
{
    guimisc::dialog::InformationDialog::information(parent, title, message, name);
}

int Umbo::getIntAttribute(const QDomNode& node, const QString& name, int defaultValue)
{
    // toElement() gives a null element for any other kind of node, such as text. A null element
    // has no attributes, so the default comes back without a check here.
    return guimisc::xml::XmlSupport::getIntAttribute(node.toElement(), name, defaultValue);
}

void Umbo::setIntAttribute(QXmlStreamWriter& writer, const QString& name, int value)
{
    guimisc::xml::XmlSupport::setIntAttribute(writer, name, value);
}

int Umbo::generateCommandId(const QString& name) { return guimisc::QUndoCommandSupport::generateCommandId(name); }
