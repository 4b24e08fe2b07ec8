#pragma once

#include "common/exception/RuntimeException.h"

namespace common {
namespace exception {

// A file whose content does not match its format. what() holds the message,
// the file name and the line (counted from 1) when given.
class InvalidFileFormatException : public RuntimeException {
public:
    explicit InvalidFileFormatException(const std::string& message);
    InvalidFileFormatException(const std::string& message, const std::string& fileName);
    InvalidFileFormatException(const std::string& message, int line);
    InvalidFileFormatException(const std::string& message, const std::string& fileName, int line);
    ~InvalidFileFormatException() override;
};

} // namespace exception
} // namespace common
