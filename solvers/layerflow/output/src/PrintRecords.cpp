/*
 * Formats listing records into a text buffer and writes them to the print channel in blocks. Each
 * record goes first to the tap, if one is set, and then through its parsed layout into the buffer.
 */
#include "PrintRecords.h"

#include "layerflow/core/PrintFile.h"

#include <solver/TextFile.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace layerflow {

namespace {

solver::FormatValues toFormatValues(const solver::FastValue* values, std::size_t count)
{
    solver::FormatValues v;
    for (std::size_t i = 0; i < count; ++i) {
        const solver::FastValue& x = values[i];
        if (x.isInteger()) {
            v.add(x.integer());
        } else {
            v.add(x.real());
        }
    }
    return v;
}

} // namespace

const solver::FastRecord& printLayout(const char* layout)
{
    // The key is the pointer, not the text, so a layout must keep its address and content for the
    // whole run. The records sit behind unique_ptr so that references already handed out stay
    // valid when the vector grows.
    static std::vector<std::pair<const char*, std::unique_ptr<solver::FastRecord>>> cache;
    for (const auto& e : cache) {
        if (e.first == layout) return *e.second;
    }
    cache.emplace_back(layout, std::make_unique<solver::FastRecord>(layout));
    return *cache.back().second;
}

solver::FormatValues numbers(std::int32_t from, std::int32_t to)
{
    solver::FormatValues v;
    for (std::int32_t i = from; i <= to; ++i) v.add(i);
    return v;
}

ListingTap& listingTap()
{
    static ListingTap t;
    return t;
}

void Listing::record(const char* layout, const solver::FormatValues& values)
{
    if (listingTap()) listingTap()(layout, values);
    buf_ += printLayout(layout).layout().format(values);
    if (buf_.size() >= kBlock) flush();
}

void Listing::line(const solver::FastRecord& r, const char* layout, const solver::FastValue* values, std::size_t count)
{
    if (listingTap()) listingTap()(layout, toFormatValues(values, count));
    r.append(buf_, values, count);
    if (buf_.size() >= kBlock) flush();
}

void Listing::flush()
{
    if (buf_.empty()) return;
    // Both share stdout, so pending console text has to go out ahead of this block.
    if (printFile() == stdout) solver::console().flush();
    const std::string bytes = std::move(buf_);
    // A moved-from string has unspecified content, so it is emptied before the next append.
    buf_.clear();
    printBytes(bytes.data(), bytes.size());
}

} // namespace layerflow
