#pragma once

// Pages of large arrays: asking for large ones before a sweep writes a
// range in full. (Clearing without keeping pages: zeroMemory, FArray.h.)

#include "solver/FArray.h"

#include <cstddef>
#include <cstdint>

namespace solver {

// Asks the system for large pages over the bytes at `data` that a sweep is
// about to write in full: the first writes then map a few large pages
// instead of many small ones. Only whole large pages inside the range are
// asked for, so no page outside it takes memory; small ranges and systems
// without large pages are left as they are. No effect on the contents.
void preferLargePages(void* data, std::size_t bytes);

// preferLargePages over the first `rows` rows of `columns` columns of a
// table (first index fastest), from column `first` (0-based, the trailing
// indices in storage order): one range where the rows fill the columns.
template <typename T, int R>
void preferLargePages(FArray<T, R>& a, std::int64_t rows, std::int64_t first, std::int64_t columns)
{
    const std::int64_t height = a.extent(1);
    if (rows <= 0 || columns <= 0 || first < 0 || rows > height || (first + columns) * height > a.size()) return;
    T* base = a.data() + first * height;
    if (rows == height) {
        preferLargePages(base, static_cast<std::size_t>(columns * height) * sizeof(T));
        return;
    }
    for (std::int64_t c = 0; c < columns; ++c)
        preferLargePages(base + c * height, static_cast<std::size_t>(rows) * sizeof(T));
}

} // namespace solver
