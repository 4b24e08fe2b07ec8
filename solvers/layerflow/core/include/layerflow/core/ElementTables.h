#pragma once

// Tables of the model record that are products of what the record holds
// and fixed factors, formed where they are read, entry by entry with the
// product that filled them when they were stored, so that every value is
// the same bit for bit and the record holds no second copy:
//
// - a ScaledTable of rank R is the triangle's measure times a constant of
//   R - 1 indices of 1..3 (ELEM_MATRIX(e, i, j) = ELEM_AREA(e) M2(i, j));
// - a GradientTable is the third of the area times two shape-function
//   gradients (ELEM_KXX(e, i, j) = ELEM_AREA3(e) * ELEM_DNDX(e, i) *
//   ELEM_DNDX(e, j), left to right);
// - a LayerScaledTable is a (position, 3, layer) table times a factor per
//   layer (PRESS_WEIGHT(i, r, k) = ELEM_NODE_THICK(i, r, k) *
//   LAYER_GRAV_RATIO(k)).
//
// ELEM_TENSOR4_H, ELEM_MASS4 contracted with the corner thicknesses of a
// layer, is the same for every order of its three corner indices (each
// integral of ELEM_MASS4 depends only on how often each corner appears among
// its indices), so it holds the ten corner triples a <= b <= c:
// tensor4Slot(a, b, c) is the slot of corners a, b, c (1..3, in any order).
// The density terms form it block by block where they read it, so the
// record's table holds the ten slots of one entry (tests allocate it in full).
// LAYER_ELEM_MASS and ELEM_MASS_INVH hold their symmetric (r, c) entries
// once (symmetricSlot).
//
// A table looks at the arrays it was bound to (their storage as it is at
// each read); the record binds its tables to its own arrays again when it
// is copied or moved.

#include <solver/FArray.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace layerflow {

constexpr int kTensor4Slots = 10;

// 1 (1, 1, 1), 2 (1, 1, 2), 3 (1, 1, 3), 4 (1, 2, 2), 5 (1, 2, 3), 6 (1, 3, 3),
// 7 (2, 2, 2), 8 (2, 2, 3), 9 (2, 3, 3), 10 (3, 3, 3).
constexpr int tensor4Slot(int a, int b, int c)
{
    const int x = std::min(a, std::min(b, c)), z = std::max(a, std::max(b, c)), y = a + b + c - x - z;
    int slot = x == 1 ? 0 : x == 2 ? 6 : 9; // the triples of a smaller first corner
    for (int q = x; q < y; ++q) slot += 4 - q;
    return slot + (z - y) + 1;
}

// The slot of the corner pair (r, c) (1..3, in either order) in a table
// that holds a symmetric 3 x 3 matrix by its six distinct entries r <= c:
// 1 (1, 1), 2 (1, 2), 3 (1, 3), 4 (2, 2), 5 (2, 3), 6 (3, 3).
// LAYER_ELEM_MASS and ELEM_MASS_INVH are held so: each entry is a sum over
// the corners q of the integral of N_r N_c N_q (ELEM_MASS3, the same for
// both orders of r and c bit for bit) times or over a thickness.
constexpr int symmetricSlot(int r, int c)
{
    const int a = std::min(r, c), b = std::max(r, c);
    return a == 1 ? b : a == 2 ? b + 2 : 6;
}

template <int R>
class ScaledTable {
    static_assert(R >= 2 && R <= 5, "a scaled table has 1 to 4 corner indices");

public:
    static constexpr int kEntries = R == 2 ? 3 : R == 3 ? 9 : R == 4 ? 27 : 81;

    // Entry (e, i, ...) = measure(e) * constants[(i - 1) + 3 (j - 1) + ...].
    void bind(const solver::FArray<double, 1>& measure, const double* constants)
    {
        measure_ = &measure;
        for (int q = 0; q < kEntries; ++q) c_[static_cast<std::size_t>(q)] = constants[q];
    }
    void release() { measure_ = nullptr; }
    // The constants of o over another measure (that of a copy of the record).
    void rebind(const ScaledTable& o, const solver::FArray<double, 1>& measure)
    {
        if (o.bound())
            bind(measure, o.c_.data());
        else
            release();
    }

    template <typename... I>
    double operator()(std::int64_t e, I... idx) const
    {
        static_assert(sizeof...(I) == R - 1, "wrong number of indices");
        return measure_->data()[e - 1] * c_[static_cast<std::size_t>(flat(static_cast<int>(idx)...))];
    }

    // The measure by triangle (0-based) and the constant of a flat index
    // (i - 1) + 3 (j - 1) + ...: entry = measure()[e - 1] * constant(q).
    const double* measure() const { return measure_->data(); }
    double constant(int q) const { return c_[static_cast<std::size_t>(q)]; }

    bool bound() const { return measure_ != nullptr; }
    std::int64_t extent(int d) const { return d == 1 ? (measure_ ? measure_->extent(1) : 0) : 3; }

    // The flat index of corner indices 1..3.
    template <typename... I>
    static constexpr int flat(int i, I... rest)
    {
        if constexpr (sizeof...(I) == 0)
            return i - 1;
        else
            return (i - 1) + 3 * flat(rest...);
    }

private:
    const solver::FArray<double, 1>* measure_ = nullptr;
    std::array<double, kEntries> c_{};
};

class GradientTable {
public:
    // Entry (e, i, j) = (third(e) * first(e, i)) * second(e, j).
    void bind(const solver::FArray<double, 1>& third, const solver::FArray<double, 2>& first,
              const solver::FArray<double, 2>& second)
    {
        third_ = &third;
        first_ = &first;
        second_ = &second;
    }
    void release() { third_ = nullptr; }

    double operator()(std::int64_t e, int i, int j) const
    {
        const std::int64_t n = stride();
        return third_->data()[e - 1] * first_->data()[(e - 1) + (i - 1) * n] * second_->data()[(e - 1) + (j - 1) * n];
    }

    // The factors by triangle (0-based; the gradient of corner i of
    // triangle e at (i - 1) stride() + e - 1).
    const double* third() const { return third_->data(); }
    const double* first() const { return first_->data(); }
    const double* second() const { return second_->data(); }
    std::int64_t stride() const { return first_->extent(1); }

    bool bound() const { return third_ != nullptr; }
    std::int64_t extent(int d) const { return d == 1 ? (third_ ? third_->extent(1) : 0) : 3; }

private:
    const solver::FArray<double, 1>* third_ = nullptr;
    const solver::FArray<double, 2>* first_ = nullptr;
    const solver::FArray<double, 2>* second_ = nullptr;
};

class LayerScaledTable {
public:
    // Entry (i, r, k) = table(i, r, k) * factor(k).
    void bind(const solver::FArray<double, 3>& table, const solver::FArray<double, 1>& factor)
    {
        table_ = &table;
        factor_ = &factor;
    }
    void release() { table_ = nullptr; }

    double operator()(std::int64_t i, int r, std::int64_t k) const { return (*table_)(i, r, k) * (*factor_)(k); }

    const solver::FArray<double, 3>& table() const { return *table_; }
    const solver::FArray<double, 1>& factor() const { return *factor_; }

    bool bound() const { return table_ != nullptr; }
    std::int64_t extent(int d) const
    {
        if (!table_) return 0;
        return d == 3 ? std::min(table_->extent(3), factor_->extent(1)) : table_->extent(d);
    }

private:
    const solver::FArray<double, 3>* table_ = nullptr;
    const solver::FArray<double, 1>* factor_ = nullptr;
};

} // namespace layerflow
