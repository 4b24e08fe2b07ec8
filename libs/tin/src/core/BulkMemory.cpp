#include "core/BulkMemory.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace tin {
namespace core {

namespace {

const std::size_t SLAB = std::size_t(2) << 20;
// Every object the library makes in bulk memory is aligned to 8 bytes.
const std::size_t ALIGN = 8;

// The head of a slab: the objects cut from it and not yet released, plus
// one while a thread still cuts from it. Whoever takes the last one away
// unmaps the slab.
struct alignas(64) Slab {
    std::atomic<std::size_t> holds{1};
};
const std::size_t HEAD = sizeof(Slab);

std::atomic<std::size_t> slabsInUse{0};

Slab* newSlab()
{
    // Twice the size, so that a whole aligned slab lies inside; the rest is
    // unmapped at once.
    void* raw = mmap(nullptr, 2 * SLAB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + SLAB - 1) & ~(SLAB - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (aligned + SLAB < start + 2 * SLAB) munmap(reinterpret_cast<void*>(aligned + SLAB), start + SLAB - aligned);
    void* slab = reinterpret_cast<void*>(aligned);
    // Only a hint: without huge pages the slab works the same.
    madvise(slab, SLAB, MADV_HUGEPAGE);
    ++slabsInUse;
    return new (slab) Slab;
}

void drop(Slab* slab) noexcept
{
    if (slab->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        slab->~Slab();
        munmap(slab, SLAB);
        --slabsInUse;
    }
}

// The slab a thread cuts objects of one kind from.
struct Cursor {
    const void* kind = nullptr;
    Slab* slab = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

// A thread's cursors, one per kind; their slabs are given up when the
// thread ends.
struct Cursors {
    std::vector<Cursor> all;

    Cursor& of(const void* kind)
    {
        for (Cursor& c : all) {
            if (c.kind == kind) return c;
        }
        all.push_back(Cursor{kind});
        return all.back();
    }

    ~Cursors()
    {
        for (Cursor& c : all) {
            if (c.slab) drop(c.slab);
        }
    }
};

thread_local Cursors cursors;
thread_local int scopes = 0;

} // namespace

void* BulkMemory::allocate(std::size_t bytes, const void* kind)
{
    bytes = (bytes + ALIGN - 1) & ~(ALIGN - 1);
    if (bytes > MAX_OBJECT) throw std::bad_alloc();
    Cursor& c = cursors.of(kind);
    if (!c.slab || static_cast<std::size_t>(c.end - c.next) < bytes) {
        Slab* fresh = newSlab();
        if (c.slab) drop(c.slab);
        c.slab = fresh;
        c.next = reinterpret_cast<char*>(fresh) + HEAD;
        c.end = reinterpret_cast<char*>(fresh) + SLAB;
    }
    c.slab->holds.fetch_add(1, std::memory_order_relaxed);
    void* p = c.next;
    c.next += bytes;
    return p;
}

void BulkMemory::release(void* p) noexcept
{
    drop(reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(SLAB - 1)));
}

std::size_t BulkMemory::slabCount() { return slabsInUse.load(); }

BulkScope::BulkScope() { ++scopes; }

BulkScope::~BulkScope() { --scopes; }

bool BulkScope::active() { return scopes > 0; }

} // namespace core
} // namespace tin
