#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace tin {
namespace core {

// Memory for the shared objects a network is made of when they are made by
// the hundred thousand (the points, edges and triangles of a file or a
// triangulation), each with its reference count. The objects are cut in
// order from slabs of 2 MB, laid on huge pages where the system has them,
// so that making them costs neither an allocator call each nor a page fault
// per 4 KB. A slab goes back to the system when the last object cut from it
// is released; the room of an object released before that is not used
// again. Objects of different kinds come from different slabs, so that
// objects that live on (edges and points, until their registries let go of
// them) do not hold the room of others. Any thread may make and release
// objects: each thread cuts from slabs of its own.
class BulkMemory {
public:
    // Room for one object of the given size (at most MAX_OBJECT bytes) and
    // kind; the kind is the address of a tag of the object's type.
    static void* allocate(std::size_t bytes, const void* kind);
    // Gives back the room of one object.
    static void release(void* p) noexcept;
    // Slabs in use now, for the tests.
    static std::size_t slabCount();

    static const std::size_t MAX_OBJECT = 1024;
};

template <class T>
struct BulkAllocator {
    using value_type = T;
    static constexpr char KIND = 0;

    BulkAllocator() noexcept = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t n)
    {
        static_assert(sizeof(T) <= BulkMemory::MAX_OBJECT, "objects of bulk memory are small");
        static_assert(alignof(T) <= 8, "objects of bulk memory are aligned to 8 bytes");
        if (n != 1) return std::allocator<T>().allocate(n);
        return static_cast<T*>(BulkMemory::allocate(sizeof(T), &KIND));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n != 1) {
            std::allocator<T>().deallocate(p, n);
            return;
        }
        BulkMemory::release(p);
    }
};

template <class T, class U>
bool operator==(const BulkAllocator<T>&, const BulkAllocator<U>&)
{
    return true;
}

template <class T, class U>
bool operator!=(const BulkAllocator<T>&, const BulkAllocator<U>&)
{
    return false;
}

// While one lives on a thread, the registries make the new points and edges
// they hand out on that thread in bulk memory: the builders of whole
// networks (readers, conversions) open one.
class BulkScope {
public:
    BulkScope();
    ~BulkScope();
    BulkScope(const BulkScope&) = delete;
    BulkScope& operator=(const BulkScope&) = delete;

    static bool active();
};

// A shared object in bulk memory: the same object, count and lifetime as
// std::make_shared gives.
template <class T, class... Args>
std::shared_ptr<T> makeBulkShared(Args&&... args)
{
    return std::allocate_shared<T>(BulkAllocator<T>(), std::forward<Args>(args)...);
}

} // namespace core
} // namespace tin
