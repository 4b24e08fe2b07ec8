#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mold {
namespace core {

// Cross-section template of a terrain edit: profile vertices (L, H), with L
// the horizontal position across the path (negative on the left) and H the
// height added to the path's elevation, the kind of edit and a base point.
// Copies are deep; a moved-from mold may only be destroyed or assigned to.
// The L and H lists are meant to have equal length; nothing here checks it.
class Mold {
public:
    enum EditType : std::int32_t { Add = 0, Sub = 1, Overwrite = 2 };

    Mold(EditType editType, const std::vector<double>& l, const std::vector<double>& h, double baseL, double baseH);
    Mold(const Mold& other);
    Mold(Mold&& other) noexcept;
    Mold& operator=(const Mold& other);
    Mold& operator=(Mold&& other) noexcept;
    ~Mold();

    EditType editType() const;
    std::string editTypeString() const;
    // "Add", "Sub" or "Overwrite"; any other value throws
    // common::exception::RuntimeException "<value> not handled.".
    static std::string editTypeString(EditType editType);

    // The stored lists, writable through the reference.
    std::vector<double>& l() const;
    std::vector<double>& h() const;
    double baseL() const;
    double baseH() const;

    // Number of L values.
    std::uint64_t size() const;
    bool empty() const;
    // Extents from the profile's first and last L: |front - back|, the part
    // left of baseL and the part right of it. They need one vertex at least.
    double width() const;
    double widthL() const;
    double widthR() const;

    // Identity: true only for handles of the very same record.
    bool operator==(const Mold& other) const;

    void setEditType(EditType editType);
    void setBaseL(double baseL);
    void setBaseH(double baseH);
    void setLH(const std::vector<double>& l, const std::vector<double>& h);
    void setLH(std::uint64_t index, double l, double h);
    void insertLH(std::uint64_t index, double l, double h);
    void eraseLH(std::uint64_t index);
    void pushbackLH(double l, double h);
    void popbackLH();
    // Empties both lists; edit type and base point stay.
    void clear();

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace core
} // namespace mold
