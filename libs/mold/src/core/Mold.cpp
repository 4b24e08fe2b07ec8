/*
 * Keeps each terrain profile in one heap record owned through a unique_ptr, so moving a mold hands
 * over a pointer while copying duplicates both lists. The accessors and setters go straight to
 * that record and therefore need a mold that hasn't been moved from; copying, assignment and ==
 * cope with the null record.
 */
#include "mold/core/Mold.h"

#include "common/exception/RuntimeException.h"

#include <algorithm>
#include <cmath>

namespace mold {
namespace core {

struct Mold::Data {
    EditType editType;
    std::vector<double> l;
    std::vector<double> h;
    double baseL;
    double baseH;
};

Mold::Mold(EditType editType, const std::vector<double>& l, const std::vector<double>& h, double baseL, double baseH)
    : m_data(new Data{editType, l, h, baseL, baseH})
{}

Mold::Mold(const Mold& other) : m_data(other.m_data ? new Data(*other.m_data) : nullptr) {}

Mold::Mold(Mold&& other) noexcept = default;

Mold& Mold::operator=(const Mold& other)
{
    // The copy is built before the old record is released, so a failed allocation leaves this mold
    // as it was.
    if (this != &other) m_data.reset(other.m_data ? new Data(*other.m_data) : nullptr);
    return *this;
}

Mold& Mold::operator=(Mold&& other) noexcept
{
    if (this != &other) m_data = std::move(other.m_data);
    return *this;
}

// Defined here because unique_ptr needs the complete Data to delete it.
Mold::~Mold() = default;

Mold::EditType Mold::editType() const { return m_data->editType; }

std::string Mold::editTypeString() const { return editTypeString(m_data->editType); }

std::string Mold::editTypeString(EditType editType)
{
    switch (editType) {
    case Add: return "Add";
    case Sub: return "Sub";
    case Overwrite: return "Overwrite";
    }
    // Reached by a value cast from a number outside the enum: 3 gives "3 not handled.".
    throw common::exception::RuntimeException(std::to_string(static_cast<std::int32_t>(editType)) + " not handled.");
}

// A const mold still yields writable lists, since constness stops at the pointer.
std::vector<double>& Mold::l() const { return m_data->l; }
std::vector<double>& Mold::h() const { return m_data->h; }
double Mold::baseL() const { return m_data->baseL; }
double Mold::baseH() const { return m_data->baseH; }

std::uint64_t Mold::size() const { return m_data->l.size(); }
bool Mold::empty() const { return m_data->l.empty(); }

double Mold::width() const { return std::fabs(m_data->l.front() - m_data->l.back()); }

// With L from 1 to 4 and baseL 0 this is -1 and widthR() is 4; the two add up to width() = 3 even
// when the base lies outside.
double Mold::widthL() const { return m_data->baseL - std::min(m_data->l.front(), m_data->l.back()); }

double Mold::widthR() const { return std::max(m_data->l.front(), m_data->l.back()) - m_data->baseL; }

// Records aren't shared, so a mold equals only itself and never its copy; a moved-from mold
// doesn't equal even itself.
bool Mold::operator==(const Mold& other) const { return m_data && m_data == other.m_data; }

void Mold::setEditType(EditType editType) { m_data->editType = editType; }
void Mold::setBaseL(double baseL) { m_data->baseL = baseL; }
void Mold::setBaseH(double baseH) { m_data->baseH = baseH; }

void Mold::setLH(const std::vector<double>& l, const std::vector<double>& h)
{
    m_data->l = l;
    m_data->h = h;
}

// The index must be below the length of both lists.
void Mold::setLH(std::uint64_t index, double l, double h)
{
    m_data->l[index] = l;
    m_data->h[index] = h;
}

// An index equal to size() appends; a larger one is out of bounds.
void Mold::insertLH(std::uint64_t index, double l, double h)
{
    m_data->l.insert(m_data->l.begin() + static_cast<std::ptrdiff_t>(index), l);
    m_data->h.insert(m_data->h.begin() + static_cast<std::ptrdiff_t>(index), h);
}

void Mold::eraseLH(std::uint64_t index)
{
    m_data->l.erase(m_data->l.begin() + static_cast<std::ptrdiff_t>(index));
    m_data->h.erase(m_data->h.begin() + static_cast<std::ptrdiff_t>(index));
}

void Mold::pushbackLH(double l, double h)
{
    m_data->l.push_back(l);
    m_data->h.push_back(h);
}

void Mold::popbackLH()
{
    m_data->l.pop_back();
    m_data->h.pop_back();
}

void Mold::clear()
{
    m_data->l.clear();
    m_data->h.clear();
}

} // namespace core
} // namespace mold
