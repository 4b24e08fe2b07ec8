#pragma once

#include "ProjExport.h"

#include <memory>
#include <string>

namespace proj {

// One coordinate system, given by a PROJ definition string ("+proj=... +key=value ...").
class TAFOPROJ_EXPORT Projection {
public:
    explicit Projection(const std::string& definition);
    Projection(const std::string& name, const std::string& definition);
    Projection(const Projection& other);
    Projection(Projection&& other) noexcept;
    Projection& operator=(const Projection& other);
    ~Projection();

    const std::string& name() const;
    const std::string& definition() const;
    void setName(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace proj
