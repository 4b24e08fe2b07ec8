#pragma once

// 1-based arrays of 1 to 5 dimensions with explicit extents, stored first
// index fastest and contiguous, so that indices read as the solver's
// formulas write them: A(i, j, k).
//
// Bounds are checked when SOLVER_BOUNDS_CHECK is defined (debug and test
// builds); an index out of range then throws std::out_of_range.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#if !defined(NDEBUG) && !defined(SOLVER_BOUNDS_CHECK)
#define SOLVER_BOUNDS_CHECK 1
#endif

namespace solver {

// Largest element count an array may have; larger requests are refused
// with a clear message instead of failing somewhere in the allocator.
constexpr std::int64_t kMaxArrayElements = std::int64_t(1) << 34;

class ArrayAllocationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename T, int Rank>
class FArray {
    static_assert(Rank >= 1 && Rank <= 5, "FArray supports 1 to 5 dimensions");
    static_assert(!std::is_same_v<T, bool>, "use a 32-bit integer flag array instead of bool");

public:
    FArray() { extents_.fill(0); }

    template <typename... Ext, typename = std::enable_if_t<sizeof...(Ext) == Rank>>
    explicit FArray(Ext... extents)
    {
        allocate(static_cast<std::int64_t>(extents)...);
    }

    // (Re)allocates with the given extents (each clamped to at least 0),
    // all elements value-initialised. A size beyond kMaxArrayElements, or
    // memory that cannot be had, throws ArrayAllocationError naming the
    // extents; the array is then left unallocated.
    template <typename... Ext, typename = std::enable_if_t<sizeof...(Ext) == Rank>>
    void allocate(Ext... extents)
    {
        const std::array<std::int64_t, Rank> e{static_cast<std::int64_t>(extents)...};
        std::array<std::int64_t, Rank> n{};
        std::int64_t total = 1;
        bool tooLarge = false;
        for (int d = 0; d < Rank; ++d) {
            n[d] = e[d] < 0 ? 0 : e[d];
        }
        for (int d = 0; d < Rank; ++d) {
            if (n[d] == 0) {
                total = 0;
                tooLarge = false;
                break;
            }
            if (total > kMaxArrayElements / n[d]) tooLarge = true;
            if (!tooLarge) total *= n[d];
        }
        if (tooLarge || total > kMaxArrayElements ||
            static_cast<std::uint64_t>(total) > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            deallocate();
            throw ArrayAllocationError("array size too large: " + describe(n));
        }
        try {
            data_.clear();
            data_.shrink_to_fit();
            data_.assign(static_cast<std::size_t>(total), T{});
        } catch (const std::bad_alloc&) {
            deallocate();
            throw ArrayAllocationError("not enough memory for array " + describe(n) + " (" +
                                       std::to_string(static_cast<std::uint64_t>(total) * sizeof(T)) + " bytes)");
        }
        extents_ = n;
        std::int64_t stride = 1;
        for (int d = 0; d < Rank; ++d) {
            strides_[d] = stride;
            stride *= extents_[d];
        }
        allocated_ = true;
    }

    void deallocate()
    {
        std::vector<T>().swap(data_);
        extents_.fill(0);
        strides_.fill(0);
        allocated_ = false;
    }

    template <typename... Idx>
    T& operator()(Idx... idx)
    {
        static_assert(sizeof...(Idx) == Rank, "wrong number of indices");
        return data_[offset(static_cast<std::int64_t>(idx)...)];
    }

    template <typename... Idx>
    const T& operator()(Idx... idx) const
    {
        static_assert(sizeof...(Idx) == Rank, "wrong number of indices");
        return data_[offset(static_cast<std::int64_t>(idx)...)];
    }

    // Extent of dimension d (1-based, as the solver's SIZE(A, d)).
    std::int64_t extent(int d) const { return extents_.at(static_cast<std::size_t>(d - 1)); }
    std::int64_t size() const { return static_cast<std::int64_t>(data_.size()); }
    bool allocated() const { return allocated_; }
    std::size_t bytes() const { return data_.size() * sizeof(T); }

    void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    typename std::vector<T>::iterator begin() { return data_.begin(); }
    typename std::vector<T>::iterator end() { return data_.end(); }
    typename std::vector<T>::const_iterator begin() const { return data_.begin(); }
    typename std::vector<T>::const_iterator end() const { return data_.end(); }

private:
    template <typename... Idx>
    std::size_t offset(Idx... idx) const
    {
        const std::array<std::int64_t, Rank> i{idx...};
        std::int64_t off = 0;
        for (int d = 0; d < Rank; ++d) {
#ifdef SOLVER_BOUNDS_CHECK
            if (i[d] < 1 || i[d] > extents_[d]) {
                throw std::out_of_range("array index " + std::to_string(i[d]) + " out of 1.." +
                                        std::to_string(extents_[d]) + " in dimension " + std::to_string(d + 1));
            }
#endif
            off += (i[d] - 1) * strides_[d];
        }
        return static_cast<std::size_t>(off);
    }

    static std::string describe(const std::array<std::int64_t, Rank>& n)
    {
        std::string s = "(";
        for (int d = 0; d < Rank; ++d) {
            if (d) s += ", ";
            s += std::to_string(n[d]);
        }
        return s + ")";
    }

    std::vector<T> data_;
    bool allocated_ = false;
    std::array<std::int64_t, Rank> extents_{};
    std::array<std::int64_t, Rank> strides_{};
};

template <typename T>
using FArray1 = FArray<T, 1>;
template <typename T>
using FArray2 = FArray<T, 2>;
template <typename T>
using FArray3 = FArray<T, 3>;
template <typename T>
using FArray4 = FArray<T, 4>;
template <typename T>
using FArray5 = FArray<T, 5>;

} // namespace solver
