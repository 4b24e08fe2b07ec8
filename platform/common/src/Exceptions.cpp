/*
 * Puts the place of an error into the message text before the base class is built, so what() tells
 * the file and line without further calls. The format exceptions share one helper for this.
 */
#include "common/exception/Exceptions.h"

namespace common {
namespace exception {

RuntimeException::RuntimeException(const std::string& message) : std::runtime_error(message) {}
RuntimeException::~RuntimeException() = default;

namespace {
std::string fileMessage(const std::string& message, const std::string* fileName, const int* line)
{
    std::string text = message;
    if (fileName) text += " (file: " + *fileName;
    if (line) text += std::string(fileName ? ", " : " (") + "line: " + std::to_string(*line);
    if (fileName || line) text += ")";
    return text;
}
} // namespace

InvalidFileFormatException::InvalidFileFormatException(const std::string& message) : RuntimeException(message) {}
InvalidFileFormatException::InvalidFileFormatException(const std::string& message, const std::string& fileName)
    : RuntimeException(fileMessage(message, &fileName, nullptr))
{}
InvalidFileFormatException::InvalidFileFormatException(const std::string& message, int line)
    : RuntimeException(fileMessage(message, nullptr, &line))
{}
InvalidFileFormatException::InvalidFileFormatException(const std::string& message, const std::string& fileName,
                                                       int line)
    : RuntimeException(fileMessage(message, &fileName, &line))
{}
InvalidFileFormatException::~InvalidFileFormatException() = default;

// The bare path is kept beside the message, so a handler need not cut it out of what().
FileOpenException::FileOpenException(const std::string& path)
    : RuntimeException("Cannot open file: " + path), path_(path)
{}
FileOpenException::FileOpenException(const std::string& path, const std::string& reason)
    : RuntimeException("Cannot open file: " + path + " (" + reason + ")"), path_(path)
{}
FileOpenException::~FileOpenException() = default;

} // namespace exception
} // namespace common
