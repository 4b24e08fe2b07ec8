#pragma once

#include "common/exception/RuntimeException.h"

namespace common {
namespace exception {

// A file that cannot be opened; what() names the path.
class FileOpenException : public RuntimeException {
public:
    explicit FileOpenException(const std::string& path);
    FileOpenException(const std::string& path, const std::string& reason);
    ~FileOpenException() override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace exception
} // namespace common
