#include "ShpFileSet.h"

#include "guimisc/FileSupport.h"
#include "guimisc/StringSupport.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tinshp {
namespace detail {

namespace {

thread_local WriteErrors* currentErrors = nullptr;

// What the hooks hand shapelib as a file: the stdio file and where its
// failures go.
struct HookedFile {
    FILE* file;
    WriteErrors* errors;
};

HookedFile* hooked(SAFile file) { return reinterpret_cast<HookedFile*>(file); }

void note(WriteErrors* errors, int code)
{
    if (errors && errors->code == 0) {
        errors->code = code != 0 ? code : EIO;
    }
}

SAFile hookOpen(const char* name, const char* access)
{
    FILE* file = std::fopen(name, access);
    if (!file) {
        note(currentErrors, errno);
        return nullptr;
    }
    return reinterpret_cast<SAFile>(new HookedFile{file, currentErrors});
}

SAOffset hookRead(void* data, SAOffset size, SAOffset count, SAFile file)
{
    if (size == 0 || count == 0) {
        return 0;
    }
    return std::fread(data, size, count, hooked(file)->file);
}

SAOffset hookWrite(void* data, SAOffset size, SAOffset count, SAFile file)
{
    // Nothing to write (a table without fields hands no field array).
    if (size == 0 || count == 0) {
        return 0;
    }
    errno = 0;
    const SAOffset written = std::fwrite(data, size, count, hooked(file)->file);
    if (written < count) {
        note(hooked(file)->errors, errno);
    }
    return written;
}

SAOffset hookSeek(SAFile file, SAOffset offset, int whence)
{
    // A seek writes out what the stream holds first, and may fail there.
    const int result = std::fseek(hooked(file)->file, static_cast<long>(offset), whence);
    if (result != 0) {
        note(hooked(file)->errors, errno);
    }
    return static_cast<SAOffset>(result);
}

SAOffset hookTell(SAFile file) { return static_cast<SAOffset>(std::ftell(hooked(file)->file)); }

int hookFlush(SAFile file)
{
    const int result = std::fflush(hooked(file)->file);
    if (result != 0) {
        note(hooked(file)->errors, errno);
    }
    return result;
}

int hookClose(SAFile file)
{
    HookedFile* f = hooked(file);
    int result = std::fflush(f->file);
    if (result != 0) {
        note(f->errors, errno);
    } else if (::fsync(::fileno(f->file)) != 0 && errno != EINVAL) {
        // A file system that cannot sync (EINVAL) has nothing waiting to fail.
        note(f->errors, errno);
        result = -1;
    }
    if (std::fclose(f->file) != 0) {
        note(f->errors, errno);
        result = -1;
    }
    delete f;
    return result;
}

int hookRemove(const char* name) { return std::remove(name); }

void hookError(const char* message)
{
    if (currentErrors && currentErrors->message.isEmpty()) {
        currentErrors->message = QString::fromLocal8Bit(message);
    }
}

double hookAtof(const char* text) { return std::atof(text); }

QString systemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A free base name in the folder for every extension of a set.
QString freeBase(const QString& folder, const std::array<const char*, 5>& extensions)
{
    for (;;) {
        const QString base = guimisc::FileSupport::getTempFileName(folder);
        bool free = true;
        for (const char* extension : extensions) {
            const QFileInfo info(base + QLatin1String(extension));
            free = free && !info.exists() && !info.isSymLink();
        }
        if (free) {
            return base;
        }
    }
}

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

const std::array<const char*, ShpFileSet::COUNT> EXTENSIONS = {".shp", ".shx", ".dbf"};
// Spatial indexes of the records' places, which a new set does not fit.
const std::array<const char*, 3> INDEX_EXTENSIONS = {".qix", ".sbn", ".sbx"};

} // namespace

QString WriteErrors::reason() const
{
    if (code != 0) {
        return systemReason(code);
    }
    return message;
}

WriteErrorScope::WriteErrorScope(WriteErrors* errors) : m_previous(currentErrors) { currentErrors = errors; }

WriteErrorScope::~WriteErrorScope() { currentErrors = m_previous; }

SAHooks* writeHooks()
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

ShpFileSet::ShpFileSet(const std::string& path)
{
    const QString name = QString::fromUtf8(path.data(), static_cast<int>(path.size()));
    // shapelib replaces the last extension of the name, if there is one.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    m_base = dot > slash ? name.left(dot) : name;
    m_temporaryBase = freeBase(QFileInfo(m_base).absolutePath(), {".shp", ".shx", ".dbf", ".old", ".cpg"});
    for (int i = 0; i < COUNT; ++i) {
        m_targets[i] = m_base + QLatin1String(EXTENSIONS[i]);
        m_temporaries[i] = m_temporaryBase + QLatin1String(EXTENSIONS[i]);
    }
}

std::string ShpFileSet::temporaryShp() const { return guimisc::StringSupport::toStr(m_temporaries[0]); }

std::string ShpFileSet::temporaryDbf() const { return guimisc::StringSupport::toStr(m_temporaries[2]); }

QString ShpFileSet::target() const { return m_targets[0]; }

bool ShpFileSet::replacing() const
{
    for (const QString& target : m_targets) {
        if (present(target)) {
            return true;
        }
    }
    return false;
}

bool ShpFileSet::commit(QString* reason)
{
    // The earlier files step aside first, so that they can come back.
    const QString asideBase = freeBase(QFileInfo(m_base).absolutePath(), {".shp", ".shx", ".dbf", ".qix", ".sbn"});
    std::array<QString, COUNT> aside;
    const auto putBack = [&] {
        for (int i = 0; i < COUNT; ++i) {
            if (!aside[i].isEmpty()) {
                renameFile(aside[i], m_targets[i]);
            }
        }
    };
    for (int i = 0; i < COUNT; ++i) {
        if (!present(m_targets[i])) {
            continue;
        }
        const QString place = asideBase + QLatin1String(EXTENSIONS[i]);
        if (!renameFile(m_targets[i], place)) {
            *reason = systemReason(errno);
            putBack();
            discard();
            return false;
        }
        aside[i] = place;
    }
    for (int i = 0; i < COUNT; ++i) {
        if (!renameFile(m_temporaries[i], m_targets[i])) {
            *reason = systemReason(errno);
            for (int j = 0; j < i; ++j) {
                renameFile(m_targets[j], m_temporaries[j]);
            }
            putBack();
            discard();
            return false;
        }
    }
    for (const QString& place : aside) {
        if (!place.isEmpty()) {
            QFile::remove(place);
        }
    }
    for (const char* extension : INDEX_EXTENSIONS) {
        QFile::remove(m_base + QLatin1String(extension));
    }
    return true;
}

void ShpFileSet::discard()
{
    for (const QString& temporary : m_temporaries) {
        QFile::remove(temporary);
    }
}

} // namespace detail
} // namespace tinshp
