#pragma once

// 1-based arrays of 1 to 5 dimensions with explicit extents, stored first
// index fastest and contiguous, so that indices read as the solver's
// formulas write them: A(i, j, k).
//
// An array either owns its elements or is a view of elements held by
// another array (FArray::view): a slice such as one plankton group of a
// (node, layer, group) array passed where a (node, layer) array is taken,
// without a copy. A view must not outlive what it looks at; copying any
// array, a view included, makes an owning copy of the elements.
//
// Bounds are checked when SOLVER_BOUNDS_CHECK is defined (debug and test
// builds); an index out of range then throws std::out_of_range.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if !defined(NDEBUG) && !defined(SOLVER_BOUNDS_CHECK)
#define SOLVER_BOUNDS_CHECK 1
#endif

namespace solver {

// Largest element count an array may have; larger requests are refused
// with a clear message instead of failing somewhere in the allocator.
constexpr std::int64_t kMaxArrayElements = std::int64_t(1) << 34;

// Sets [p, p + bytes) to zero bits. p must point into memory from the
// heap (calloc, malloc, new): the whole pages inside a block of 1 MB or more
// go back to the system instead of being written, and read as zero when
// next touched, so memory cleared and not written again takes none.
void zeroMemory(void* p, std::size_t bytes);

class ArrayAllocationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The storage of an array: zeroed memory from calloc, whose large blocks
// come from the system as pages that read as zero until first written, so
// that an allocation costs no pass over its bytes and pages of an array a
// run never writes take no memory. Elements made without a value are left
// as the memory holds them (zero bits: 0 for the arithmetic types).
template <typename T>
struct ZeroedAllocator {
    static_assert(std::is_trivially_copyable_v<T>, "zeroed storage holds trivially copyable elements");
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {}
    T* allocate(std::size_t n)
    {
        if (n == 0) n = 1;
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <typename U>
    void construct(U*) noexcept
    {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ZeroedAllocator<U>&) const noexcept
    {
        return false;
    }
};

template <typename T, int Rank>
class FArray {
    static_assert(Rank >= 1 && Rank <= 5, "FArray supports 1 to 5 dimensions");
    static_assert(!std::is_same_v<T, bool>, "use a 32-bit integer flag array instead of bool");

public:
    FArray() { extents_.fill(0); }

    FArray(const FArray& o) { copyFrom(o); }
    FArray& operator=(const FArray& o)
    {
        if (this != &o) copyFrom(o);
        return *this;
    }
    FArray(FArray&& o) noexcept { moveFrom(o); }
    FArray& operator=(FArray&& o) noexcept
    {
        if (this != &o) moveFrom(o);
        return *this;
    }

    // A view of the elements at base with the given extents (first index
    // fastest, contiguous). Extents below 0 count as 0.
    template <typename... Ext, typename = std::enable_if_t<sizeof...(Ext) == Rank>>
    static FArray view(T* base, Ext... extents)
    {
        FArray a;
        const std::array<std::int64_t, Rank> e{static_cast<std::int64_t>(extents)...};
        std::int64_t total = 1, stride = 1;
        for (int d = 0; d < Rank; ++d) {
            a.extents_[d] = e[d] < 0 ? 0 : e[d];
            a.strides_[d] = stride;
            stride *= a.extents_[d];
            total *= a.extents_[d];
        }
        a.ptr_ = base;
        a.count_ = total;
        a.allocated_ = true;
        return a;
    }

    // Whether the array looks at elements it does not own.
    bool isView() const { return allocated_ && ptr_ != data_.data(); }

    template <typename... Ext, typename = std::enable_if_t<sizeof...(Ext) == Rank>>
    explicit FArray(Ext... extents)
    {
        allocate(static_cast<std::int64_t>(extents)...);
    }

    // (Re)allocates with the given extents (each clamped to at least 0),
    // all elements zero (value-initialised). A size beyond kMaxArrayElements, or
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
            Storage().swap(data_);
            data_.resize(static_cast<std::size_t>(total));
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
        ptr_ = data_.data();
        count_ = total;
        allocated_ = true;
    }

    void deallocate()
    {
        Storage().swap(data_);
        extents_.fill(0);
        strides_.fill(0);
        ptr_ = nullptr;
        count_ = 0;
        allocated_ = false;
    }

    template <typename... Idx>
    T& operator()(Idx... idx)
    {
        static_assert(sizeof...(Idx) == Rank, "wrong number of indices");
        return ptr_[offset(static_cast<std::int64_t>(idx)...)];
    }

    template <typename... Idx>
    const T& operator()(Idx... idx) const
    {
        static_assert(sizeof...(Idx) == Rank, "wrong number of indices");
        return ptr_[offset(static_cast<std::int64_t>(idx)...)];
    }

    // Extent of dimension d (1-based, as the solver's SIZE(A, d)).
    std::int64_t extent(int d) const { return extents_.at(static_cast<std::size_t>(d - 1)); }
    std::int64_t size() const { return count_; }
    bool allocated() const { return allocated_; }
    // Bytes of the elements the array owns (0 for a view).
    std::size_t bytes() const { return data_.size() * sizeof(T); }

    void fill(const T& value) { std::fill(begin(), end(), value); }

    // Sets every element to zero bits, as fill(0), without keeping the
    // pages of an owning array's storage: an array cleared this way and not
    // written again takes no memory. Meant for clearing at start-up; an
    // array cleared every step would fault its pages in again each time.
    void zero()
    {
        if (count_ == 0) return;
        const std::size_t n = static_cast<std::size_t>(count_) * sizeof(T);
        if (isView())
            std::memset(static_cast<void*>(ptr_), 0, n);
        else
            zeroMemory(ptr_, n);
    }

    T* data() { return ptr_; }
    const T* data() const { return ptr_; }
    T* begin() { return ptr_; }
    T* end() { return ptr_ + count_; }
    const T* begin() const { return ptr_; }
    const T* end() const { return ptr_ + count_; }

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

    void copyFrom(const FArray& o)
    {
        Storage d(o.begin(), o.end());
        data_.swap(d);
        extents_ = o.extents_;
        strides_ = o.strides_;
        ptr_ = data_.data();
        count_ = o.count_;
        allocated_ = o.allocated_;
    }

    void moveFrom(FArray& o)
    {
        const bool view = o.isView();
        data_ = std::move(o.data_);
        extents_ = o.extents_;
        strides_ = o.strides_;
        ptr_ = view ? o.ptr_ : data_.data();
        count_ = o.count_;
        allocated_ = o.allocated_;
        o.data_.clear();
        o.extents_.fill(0);
        o.strides_.fill(0);
        o.ptr_ = nullptr;
        o.count_ = 0;
        o.allocated_ = false;
    }

    using Storage = std::vector<T, ZeroedAllocator<T>>;
    Storage data_;
    T* ptr_ = nullptr;
    std::int64_t count_ = 0;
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
