#include "mvc/proj/ProjectFile.h"

#include "guimisc/xml/XmlSupport.h"
#include "mvc/proj/Project.h"

#include <QDomDocument>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace mvc {
namespace proj {

const char* const ProjectFile::FILENAME = "project.xml";

ProjectFile::ProjectFile(Project* project) : ProjectItem(nullptr), m_project(project) {}

ProjectFile::~ProjectFile() = default;

QString ProjectFile::absoluteFilename() const
{
    return m_project ? m_project->absoluteFileName(QString::fromLatin1(FILENAME)) : QString::fromLatin1(FILENAME);
}

bool ProjectFile::save()
{
    QSaveFile file(absoluteFilename());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("Project"));
    saveToProjectMainFile(&writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    if (writer.hasError() || !file.commit()) {
        return false;
    }
    setModified(false);
    return true;
}

void ProjectFile::load()
{
    QDomDocument doc;
    guimisc::xml::XmlSupport::loadDom(absoluteFilename(), &doc);
    loadFromProjectMainFile(doc.documentElement());
}

const VersionNumber& ProjectFile::projectVersion() const { return m_projectVersion; }

void ProjectFile::setProjectVersion(const VersionNumber& version) { m_projectVersion = version; }

Project* ProjectFile::project() const { return m_project; }

bool ProjectFile::isModified() const { return m_modified; }

void ProjectFile::setModified(bool modified) { m_modified = modified; }

std::string ProjectFile::relativeSubPath() const { return std::string(); }

void ProjectFile::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_projectVersion = VersionNumber(element.attribute(QStringLiteral("version")));
}

void ProjectFile::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    writer->writeAttribute(QStringLiteral("version"), m_projectVersion.toString());
}

} // namespace proj
} // namespace mvc
