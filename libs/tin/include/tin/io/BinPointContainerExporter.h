#pragma once

#include <iterator>
#include <memory>

#include <Poco/BinaryWriter.h>

#include "common/exception/RuntimeException.h"
#include "tin/core/Point.h"
#include "tin/io/PointContainerExporter.h"

namespace tin {
namespace io {

// Writes a binary point file: the file header ("Points binary file", "v0.1"),
// the int32 count, then x, y and elevation of each point as float64.
class BinPointContainerExporter : public PointContainerExporter {
public:
    static const char* const TITLE;
    static const char* const VERSION;

    // Writes the points of [first, last) in range order. A count of 0 or
    // more must be the length of the range; a mismatch throws
    // RuntimeException before anything is written. A negative count is
    // written as it is (readers then take the count from the file size).
    template <class It>
    void exportPoints(Poco::BinaryWriter* writer, It first, It last, int count) const
    {
        if (count >= 0 && std::distance(first, last) != count) {
            throw common::exception::RuntimeException("Point count does not match the points given");
        }
        writeHeader(writer, count);
        for (; first != last; ++first) {
            const std::shared_ptr<core::Point>& p = *first;
            *writer << p->x() << p->y() << p->elevation();
        }
    }

    // Bytes of a file of count points.
    static unsigned long long fileSize(int count);

private:
    static void writeHeader(Poco::BinaryWriter* writer, int count);
};

} // namespace io
} // namespace tin
