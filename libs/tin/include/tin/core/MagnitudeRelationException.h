/*
 * Formats a relation label and the two compared numbers into the message handed to the
 * RuntimeException base.
 */
#pragma once

#include <sstream>
#include <string>

#include "common/exception/RuntimeException.h"

namespace common {
namespace exception {

// A closeness test found an unexpected relation between two numbers.
class MagnitudeRelationException : public RuntimeException {
public:
    MagnitudeRelationException(const std::string& relation, double a, double b) : RuntimeException(text(relation, a, b))
    {}
    MagnitudeRelationException(const std::string& relation, double a, int b) : RuntimeException(text(relation, a, b)) {}

private:
    // Static because it runs to build the base's argument, before this object's own part exists.
    template <class B>
    static std::string text(const std::string& relation, double a, B b)
    {
        std::ostringstream out;
        // Default stream precision is six significant digits, so 1.00000001 and 1.0 both print as
        // 1.
        out << "Unexpected magnitude relation (" << relation << "): " << a << ", " << b;
        return out.str();
    }
};

} // namespace exception
} // namespace common
