/*
 * Stores an enumeration through the int container by casting to int on the way in and back to E on
 * the way out. The attribute therefore holds the enumerator's number, and renumbering the
 * enumerators changes what saved files mean.
 */
#pragma once

#include "IntContainer.h"

namespace guimisc {
namespace xml {

// An enumeration stored as an int.
template <typename E>
class EnumContainerT : public IntContainer {
public:
    explicit EnumContainerT(const QString& name) : IntContainer(name) {}
    EnumContainerT(const QString& name, E defaultValue) : IntContainer(name, static_cast<int>(defaultValue)) {}
    EnumContainerT(const EnumContainerT& c) = default;
    ~EnumContainerT() override {}

    using IntContainer::operator=;
    EnumContainerT& operator=(const EnumContainerT& c)
    {
        IntContainer::operator=(c);
        return *this;
    }
    EnumContainerT& operator=(E v)
    {
        setValue(static_cast<int>(v));
        return *this;
    }
    E enumValue() const { return static_cast<E>(value()); }
};

} // namespace xml
} // namespace guimisc
