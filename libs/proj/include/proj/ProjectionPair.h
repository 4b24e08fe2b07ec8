#pragma once

#include "ProjExport.h"
#include "proj/Projection.h"

#include <memory>
#include <string>

namespace vec {
class Vector2D;
}

namespace proj {

// Converts points between a source ("from") and a target ("to") coordinate
// system. PROJ is opened on the first conversion only. Geographic ends speak
// radians here; the subclasses convert from and to degrees.
//
// As with PROJ 4's pj_transform, no datum shift is applied: both ends are
// handed to PROJ without their datum terms (+towgs84, +nadgrids, +datum,
// which becomes its ellipsoid), so the result is the target's projection
// alone, with its units, prime meridian and axes.
//
// A conversion returns false and leaves its outputs unchanged when a
// definition cannot be opened or the point cannot be converted; a pair whose
// definitions cannot be opened fails every conversion until free().
class TAFOPROJ_EXPORT ProjectionPair {
public:
    ProjectionPair(const std::string& name, const std::string& caption, const std::string& fromDefinition,
                   const std::string& toDefinition);
    ProjectionPair(const std::string& fromDefinition, const std::string& toDefinition);
    ProjectionPair(const std::string& name, const std::string& caption, const Projection& from, const Projection& to);
    ProjectionPair(const Projection& from, const Projection& to);
    ProjectionPair(const ProjectionPair& other);
    ProjectionPair(ProjectionPair&& other) noexcept;
    ProjectionPair& operator=(const ProjectionPair& other);
    ProjectionPair& operator=(ProjectionPair&& other) noexcept;
    virtual ~ProjectionPair();

    // The pair from (to, from), owned by the caller.
    virtual ProjectionPair* buildReverseProjection() const;

    const std::string& name() const;
    void setName(const std::string& name);
    const std::string& caption() const;
    // The caption becomes "name: title", or the title alone when the name is empty.
    void setCaption(const std::string& title);
    // The caption in lower case.
    const std::string& searchTarget() const;

    Projection& projectionFrom();
    const Projection& projectionFrom() const;
    Projection& projectionTo();
    const Projection& projectionTo() const;

    bool map(double x, double y, double* outX, double* outY) const;
    bool map(const vec::Vector2D& in, vec::Vector2D* out) const;
    bool reverseMap(double x, double y, double* outX, double* outY) const;
    bool reverseMap(const vec::Vector2D& in, vec::Vector2D* out) const;

    // Closes PROJ; the next conversion opens it again.
    void free();

protected:
    // Whether the source or target system is geographic (PROJ speaks radians
    // there). Known once the pair is opened, which every conversion does first.
    bool fromIsGeographic() const;
    bool toIsGeographic() const;
    // Gives r this pair's name and caption; returns r.
    ProjectionPair* withTitlesOf(ProjectionPair* r) const;

private:
    virtual void convertCoordsMapPre(double* x, double* y) const;
    virtual void convertCoordsMapPost(double* x, double* y) const;
    virtual void convertCoordsReverseMapPre(double* x, double* y) const;
    virtual void convertCoordsReverseMapPost(double* x, double* y) const;

    bool convert(bool forward, double x, double y, double* outX, double* outY) const;
    bool convert(bool forward, const vec::Vector2D& in, vec::Vector2D* out) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace proj
