#pragma once

#include "../GuimiscExport.h"

#include <QString>

#include <stdexcept>

namespace guimisc {
namespace exception {

// A runtime error whose text is a QString (what() gives it in UTF-8).
class GUIMISC_EXPORT QStringRuntimeError : public std::runtime_error {
public:
    explicit QStringRuntimeError(const QString& message);
    ~QStringRuntimeError() override;

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace exception
} // namespace guimisc
