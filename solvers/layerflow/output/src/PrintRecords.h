#pragma once

// What the print-file listings and the echo share: the parsed layouts, the
// listing tap and a buffer of records written to the print channel in large
// blocks.

#include "layerflow/output/Listings.h"

#include <solver/Format.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace layerflow {

// The parsed record of a layout literal, made on first use and kept.
const solver::FastRecord& printLayout(const char* layout);

// The integers from, from + 1, ..., to (layer and group numbers of the
// headings); none when to < from.
solver::FormatValues numbers(std::int32_t from, std::int32_t to);

// The tap set by setListingTap (empty: none).
ListingTap& listingTap();

// The records of one listing, gathered and written to the print channel in
// large blocks (and at the end).
class Listing {
public:
    Listing() { buf_.reserve(kBlock + 4096); }
    ~Listing() { flush(); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    // A record with any values (headings).
    void record(const char* layout, const solver::FormatValues& values = {});
    // A value record (table lines).
    void line(const solver::FastRecord& r, std::initializer_list<solver::FastValue> values)
    {
        line(r, values.begin(), values.size());
    }
    void line(const solver::FastRecord& r, const solver::FastValue* values, std::size_t count)
    {
        line(r, r.layout().source().c_str(), values, count);
    }
    // A value record written with `r`, which writes what `layout` writes
    // with these values; the tap sees `layout`.
    void line(const solver::FastRecord& r, const char* layout, const solver::FastValue* values, std::size_t count);
    void flush();

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::string buf_;
};

} // namespace layerflow
