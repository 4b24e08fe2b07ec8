/*
 * Exceptions that carry their text as a QString plus a UTF-8 copy made at construction, so what()
 * can return a pointer that stays valid as long as the exception is unchanged.
 */
#include "guimisc/ErrorMessage.h"
#include "guimisc/exception/QStringRuntimeError.h"

namespace guimisc {

ErrorMessage::ErrorMessage(const QString& message) : m_message(message), m_utf8(message.toUtf8().constData()) {}

ErrorMessage::ErrorMessage(const char* message) : ErrorMessage(QString::fromUtf8(message)) {}

ErrorMessage::~ErrorMessage() {}

const char* ErrorMessage::what() const noexcept { return m_utf8.c_str(); }

namespace exception {

QStringRuntimeError::QStringRuntimeError(const QString& message)
    : std::runtime_error(message.toUtf8().constData()), m_message(message)
{}

QStringRuntimeError::~QStringRuntimeError() {}

} // namespace exception
} // namespace guimisc
