/*
 * Keeps a coordinate system as a name and a definition text behind a private Impl. The text is
 * stored unparsed, so a definition PROJ cannot read shows up only when a pair converts.
 */
#include "proj/Projection.h"

namespace proj {

struct Projection::Impl {
    std::string name = "NoName";
    std::string definition;
};

Projection::Projection(const std::string& definition) : m_impl(new Impl) { m_impl->definition = definition; }

Projection::Projection(const std::string& name, const std::string& definition) : m_impl(new Impl)
{
    m_impl->name = name;
    m_impl->definition = definition;
}

Projection::Projection(const Projection& other) : m_impl(new Impl(*other.m_impl)) {}

// The swap leaves other with the fresh Impl, so its accessors still work and return "NoName" and
// an empty definition.
Projection::Projection(Projection&& other) noexcept : m_impl(new Impl) { m_impl.swap(other.m_impl); }

Projection& Projection::operator=(const Projection& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

Projection::~Projection() = default;

const std::string& Projection::name() const { return m_impl->name; }

const std::string& Projection::definition() const { return m_impl->definition; }

void Projection::setName(const std::string& name) { m_impl->name = name; }

} // namespace proj
