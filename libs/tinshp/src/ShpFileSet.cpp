#include "ShpFileSet.h"

#include "guimisc/FileSupport.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cinttypes>
#include <cstdint>

namespace tinshp {
namespace detail {

const std::array<const char*, ShpFileSet::COUNT> ShpFileSet::EXTENSIONS = {".shp", ".shx", ".dbf"};
const std::array<const char*, 3> ShpFileSet::INDEX_EXTENSIONS = {".qix", ".sbn", ".sbx"};

namespace {

// The names handed to shapelib: this prefix, the set's address and an
// extension, which shapelib replaces by those of the other files.
const char PREFIX[] = "kelpa-shapefile-set:";

QStringList targetsOf(const QString& base)
{
    QStringList targets;
    for (const char* extension : ShpFileSet::EXTENSIONS) {
        targets << base + QLatin1String(extension);
    }
    return targets;
}

QString baseOf(const std::string& path)
{
    const QString name = QString::fromUtf8(path.data(), static_cast<int>(path.size()));
    // shapelib replaces the last extension of the name, if there is one.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? name.left(dot) : name;
}

// What the hooks hand shapelib as a file: the file of the set and where
// this handle stands in it.
struct Handle {
    guimisc::ReplacingFile* file;
    qint64 at;
};

Handle* handle(SAFile file) { return reinterpret_cast<Handle*>(file); }

SAFile hookOpen(const char* name, const char* access)
{
    ShpFileSet* set = nullptr;
    guimisc::ReplacingFile* file = ShpFileSet::fileOf(name, &set);
    if (file == nullptr || !file->isOpen()) {
        errno = ENOENT;
        return nullptr;
    }
    // A create starts the file anew.
    if (std::strchr(access, 'w') != nullptr && !file->resize(0)) {
        return nullptr;
    }
    return reinterpret_cast<SAFile>(new Handle{file, 0});
}

SAOffset hookRead(void* data, SAOffset size, SAOffset count, SAFile file)
{
    Handle* h = handle(file);
    if (size == 0 || count == 0 || !h->file->seek(h->at)) {
        return 0;
    }
    const qint64 n = h->file->read(static_cast<char*>(data), static_cast<qint64>(size * count));
    if (n <= 0) {
        return 0;
    }
    h->at += n;
    return static_cast<SAOffset>(n) / size;
}

SAOffset hookWrite(void* data, SAOffset size, SAOffset count, SAFile file)
{
    Handle* h = handle(file);
    // Nothing to write (a table without fields hands no field array).
    if (size == 0 || count == 0) {
        return 0;
    }
    if (!h->file->seek(h->at)) {
        return 0;
    }
    const qint64 n = h->file->write(static_cast<const char*>(data), static_cast<qint64>(size * count));
    if (n <= 0) {
        return 0;
    }
    h->at += n;
    return static_cast<SAOffset>(n) / size;
}

SAOffset hookSeek(SAFile file, SAOffset offset, int whence)
{
    Handle* h = handle(file);
    const qint64 from = whence == SEEK_END ? h->file->size() : whence == SEEK_CUR ? h->at : 0;
    h->at = from + static_cast<qint64>(offset);
    return 0;
}

SAOffset hookTell(SAFile file) { return static_cast<SAOffset>(handle(file)->at); }

// The set's files reach the disk when the set is committed.
int hookFlush(SAFile file) { return handle(file)->file->reason().isEmpty() ? 0 : -1; }

int hookClose(SAFile file)
{
    const int result = hookFlush(file);
    delete handle(file);
    return result;
}

// shapelib removes a code page file of the set it creates, which the set
// never has.
int hookRemove(const char*) { return 0; }

// A failure of the files is noted by the files themselves; what else
// shapelib refuses shows in the result of the call.
void hookError(const char*) {}

double hookAtof(const char* text) { return std::atof(text); }

} // namespace

SAHooks* ShpFileSet::hooks()
{
    static SAHooks hooks = [] {
        SAHooks h;
        SASetupDefaultHooks(&h);
        h.FOpen = hookOpen;
        h.FRead = hookRead;
        h.FWrite = hookWrite;
        h.FSeek = hookSeek;
        h.FTell = hookTell;
        h.FFlush = hookFlush;
        h.FClose = hookClose;
        h.Remove = hookRemove;
        h.Error = hookError;
        h.Atof = hookAtof;
        return h;
    }();
    return &hooks;
}

ShpFileSet::ShpFileSet(const std::string& path) : m_base(baseOf(path)), m_files(targetsOf(m_base)) {}

bool ShpFileSet::open()
{
    m_reason.clear();
    return m_files.open(QIODevice::ReadWrite);
}

std::string ShpFileSet::name(int index) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%jx%s", PREFIX, static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(this)),
                  EXTENSIONS[static_cast<size_t>(index)]);
    return text;
}

std::string ShpFileSet::shpName() const { return name(0); }

std::string ShpFileSet::dbfName() const { return name(2); }

guimisc::ReplacingFile* ShpFileSet::fileOf(const char* name, ShpFileSet** set)
{
    const size_t prefix = sizeof PREFIX - 1;
    if (name == nullptr || std::strncmp(name, PREFIX, prefix) != 0) {
        return nullptr;
    }
    char* end = nullptr;
    const uintmax_t address = strtoumax(name + prefix, &end, 16);
    for (int i = 0; i < COUNT; ++i) {
        if (end != nullptr && std::strcmp(end, EXTENSIONS[static_cast<size_t>(i)]) == 0) {
            *set = reinterpret_cast<ShpFileSet*>(static_cast<uintptr_t>(address));
            return (*set)->m_files.file(i);
        }
    }
    return nullptr;
}

QString ShpFileSet::target() const { return m_files.file(0)->target(); }

bool ShpFileSet::replacing() const { return m_files.replacing(); }

void ShpFileSet::fail(const QString& reason)
{
    if (m_reason.isEmpty()) {
        m_reason = reason;
    }
}

bool ShpFileSet::failed() const { return !reason().isEmpty(); }

QString ShpFileSet::reason() const
{
    for (int i = 0; i < COUNT; ++i) {
        if (!m_files.file(i)->reason().isEmpty()) {
            return m_files.file(i)->reason();
        }
    }
    return m_reason;
}

bool ShpFileSet::commit()
{
    if (failed() || !m_files.commit()) {
        m_files.cancel();
        return false;
    }
    for (const char* extension : INDEX_EXTENSIONS) {
        QFile::remove(m_base + QLatin1String(extension));
    }
    return true;
}

void ShpFileSet::discard() { m_files.cancel(); }

QString ShpFileSet::notice() const { return m_files.notice(); }

} // namespace detail
} // namespace tinshp
