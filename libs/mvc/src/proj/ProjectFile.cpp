#include "mvc/proj/ProjectFile.h"

#include "guimisc/ErrorMessage.h"
#include "guimisc/Termination.h"
#include "guimisc/xml/XmlSupport.h"
#include "mvc/proj/Project.h"

#include <QDir>
#include <QDomDocument>
#include <QSaveFile>
#include <QXmlStreamReader>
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

namespace {

// Qt's DOM parser descends once per level of nesting and runs out of stack
// some ten thousand levels down; the editor writes a few levels.
constexpr int MAXIMUM_DEPTH = 1000;

// Whether the file's elements nest deeper than depth, told by a streaming
// pass that keeps no tree. A document that is not well formed is left to the
// parser that follows.
bool nestsDeeperThan(const QString& filename, int depth)
{
    guimisc::TerminableFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QXmlStreamReader reader(&file);
    int level = 0;
    // A read that fails (the program is ending) leaves the reader waiting for
    // more data rather than at its end: an error ends the pass as well.
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++level > depth) {
                return true;
            }
            break;
        case QXmlStreamReader::EndElement: --level; break;
        default: break;
        }
    }
    return false;
}

} // namespace

void ProjectFile::load()
{
    if (nestsDeeperThan(absoluteFilename(), MAXIMUM_DEPTH)) {
        const QString opened =
            m_project && !m_project->filename().isEmpty() ? m_project->filename() : absoluteFilename();
        throw guimisc::ErrorMessage(tr("%1 is not a project file: its elements nest more than %2 levels deep.")
                                        .arg(QDir::toNativeSeparators(opened))
                                        .arg(MAXIMUM_DEPTH));
    }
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
