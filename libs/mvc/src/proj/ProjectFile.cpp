#include "mvc/proj/ProjectFile.h"

#include "guimisc/ErrorMessage.h"
#include "guimisc/ReplacingFile.h"
#include "guimisc/Termination.h"
#include "guimisc/xml/XmlSupport.h"
#include "mvc/proj/Project.h"

#include <QDir>
#include <QDomDocument>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cctype>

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
    m_saveError.clear();
    guimisc::ReplacingFile file(absoluteFilename());
    if (!file.open(QIODevice::WriteOnly)) {
        m_saveError = file.reason();
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("Project"));
    saveToProjectMainFile(&writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    if (!file.commit()) {
        m_saveError = file.reason();
        return false;
    }
    setModified(false);
    return true;
}

namespace {

// Qt's DOM parser descends once per level of nesting and runs out of stack
// some ten thousand levels down; the editor writes a few levels.
constexpr int MAXIMUM_DEPTH = 1000;

// Whether the elements read from the device nest deeper than depth, told by
// Qt's streaming reader, which keeps no tree. A document that is not well
// formed is left to the parser that follows.
bool readerFindsDeeperThan(QIODevice* device, int depth)
{
    QXmlStreamReader reader(device);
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

// Follows the markup of a document in an ASCII-compatible encoding byte by
// byte, fed in pieces of any size: a start tag opens a level unless it closes
// itself, an end tag leaves one; comments, CDATA sections, processing
// instructions and quoted attribute values are passed over. Qt's streaming
// reader takes far longer to give up inside one large token (a comment of
// hundreds of megabytes) than to read it, so the plain bytes are followed
// here, which stops at once between two pieces. A document type declaration
// (its entities may hold markup) or a document with NUL bytes (UTF-16) is
// left to Qt's reader.
class NestingScan {
public:
    enum Verdict { Shallow, Deep, Undecided };

    explicit NestingScan(int depth) : m_depth(depth) {}

    // Deep as soon as the levels exceed the depth, Undecided for what this
    // scan leaves to Qt's reader, Shallow otherwise (so far).
    Verdict feed(const char* data, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\0') {
                return Undecided;
            }
            switch (m_state) {
            case Text:
                if (c == '<') {
                    m_state = Open;
                }
                break;
            case Open:
                if (c == '/') {
                    m_state = EndTag;
                } else if (c == '?') {
                    m_state = Instruction;
                    m_run = 0;
                } else if (c == '!') {
                    m_state = Bang;
                    m_bang.clear();
                } else {
                    m_state = StartTag;
                    m_quote = 0;
                    m_last = 0;
                    if (startTag(c)) {
                        return Deep;
                    }
                }
                break;
            case Bang: {
                static const QByteArray comment("--"), cdata("[CDATA[");
                m_bang += c;
                if (m_bang == comment) {
                    m_state = Comment;
                    m_run = 0;
                } else if (m_bang == cdata) {
                    m_state = Cdata;
                    m_run = 0;
                } else if (!comment.startsWith(m_bang) && !cdata.startsWith(m_bang)) {
                    return Undecided;
                }
                break;
            }
            case StartTag:
                if (startTag(c)) {
                    return Deep;
                }
                break;
            case EndTag:
                if (c == '>') {
                    --m_level;
                    m_state = Text;
                }
                break;
            case Comment: endsAfter(c, '-', 2); break;
            case Cdata: endsAfter(c, ']', 2); break;
            case Instruction: endsAfter(c, '?', 1); break;
            }
        }
        return Shallow;
    }

private:
    enum State { Text, Open, Bang, StartTag, EndTag, Comment, Cdata, Instruction };

    // One byte of a start tag; true when its end makes the levels too many.
    bool startTag(char c)
    {
        if (m_quote) {
            if (c == m_quote) {
                m_quote = 0;
                m_last = c;
            }
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '>') {
            m_state = Text;
            return m_last != '/' && ++m_level > m_depth;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            m_last = c;
        }
        return false;
    }

    // Back to text at a '>' that follows at least count bytes mark.
    void endsAfter(char c, char mark, int count)
    {
        if (c == '>' && m_run >= count) {
            m_state = Text;
        }
        m_run = c == mark ? m_run + 1 : 0;
    }

    int m_depth;
    int m_level = 0;
    State m_state = Text;
    QByteArray m_bang;
    char m_quote = 0;
    char m_last = 0;
    int m_run = 0;
};

// Whether the file's elements nest deeper than depth. A read that fails (the
// program is ending) ends the pass with false; the parse that follows fails
// at its first read as well.
bool nestsDeeperThan(const QString& filename, int depth)
{
    guimisc::TerminableFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    NestingScan scan(depth);
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (qint64 n; (n = file.read(piece.data(), piece.size())) > 0;) {
        switch (scan.feed(piece.constData(), n)) {
        case NestingScan::Deep: return true;
        case NestingScan::Undecided: return file.seek(0) && readerFindsDeeperThan(&file, depth);
        case NestingScan::Shallow: break;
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

const QString& ProjectFile::saveError() const { return m_saveError; }

const VersionNumber& ProjectFile::projectVersion() const { return m_projectVersion; }

void ProjectFile::setProjectVersion(const VersionNumber& version) { m_projectVersion = version; }

Project* ProjectFile::project() const { return m_project; }

QUndoStack* ProjectFile::undoStack() const { return m_project ? m_project->undoStack() : nullptr; }

bool ProjectFile::isModified() const
{
    if (m_modified) {
        return true;
    }
    const QUndoStack* stack = undoStack();
    return stack && !stack->isClean();
}

void ProjectFile::setModified(bool modified)
{
    const bool was = isModified();
    m_modified = modified;
    if (!modified) {
        // The state at the top of the undo history is the saved one: undo or
        // redo away from it modifies the project again.
        if (QUndoStack* stack = undoStack()) {
            stack->setClean();
        }
    }
    if (was != isModified()) {
        emit modifiedChanged(isModified());
    }
}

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
