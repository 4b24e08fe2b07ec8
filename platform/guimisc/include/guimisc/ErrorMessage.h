/*
 * Carries an error text as an exception; the reference from message() is valid only while the
 * exception lives.
 */
#pragma once

#include "GuimiscExport.h"

#include <QString>

#include <exception>
#include <string>

namespace guimisc {

// An exception holding a user-visible text.
class GUIMISC_EXPORT ErrorMessage : public std::exception {
public:
    explicit ErrorMessage(const QString& message);
    explicit ErrorMessage(const char* message);
    ~ErrorMessage() override;

    const QString& message() const { return m_message; }
    const char* what() const noexcept override;

private:
    QString m_message;
    // Bytes kept as a member can back the pointer from what(), which a temporary conversion could
    // not.
    std::string m_utf8;
};

} // namespace guimisc
