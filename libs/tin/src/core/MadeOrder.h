#pragma once

#include <vector>

#include "tin/core/Tin.h"

namespace tin {
namespace core {

// The triangles of tin in the order they were made (Triangle::serial), the
// order in which the writers walk them and in which a TIN turns back into a
// point set: a network built or read the same way is written the same way
// in every process, whatever the addresses of its objects. Triangles made one after another mostly lie side by side in
// memory, and so do their corners, where the hash order of the triangle set
// jumps across the whole network at every step; the order also keeps a
// written file's neighbours close together for its reader.
std::vector<const Triangle*> madeOrder(const Tin& tin);

} // namespace core
} // namespace tin
