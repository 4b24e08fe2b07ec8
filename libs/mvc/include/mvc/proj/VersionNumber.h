/*
 * Offers a version's four unsigned parts with text forms and comparison, while their storage stays
 * behind the private Impl.
 */
#pragma once

#include <QString>

#include <memory>

// glibc may define these as macros.
#ifdef major
#undef major
#endif
#ifdef minor
#undef minor
#endif

namespace mvc {
namespace proj {

// Four-part version: major, minor, fix and build.
class VersionNumber {
public:
    VersionNumber();
    VersionNumber(unsigned major, unsigned minor, unsigned fix, unsigned build);
    // Explicit, so that a QString does not silently become a version, for instance in a comparison
    // with ==.
    explicit VersionNumber(const QString& text);
    VersionNumber(const VersionNumber& other);
    VersionNumber(VersionNumber&& other) noexcept;
    ~VersionNumber();

    VersionNumber& operator=(const VersionNumber& other);
    VersionNumber& operator=(VersionNumber&& other) noexcept;

    unsigned major() const;
    unsigned minor() const;
    unsigned fix() const;
    unsigned build() const;
    void setMajor(unsigned v);
    void setMinor(unsigned v);
    void setFix(unsigned v);
    void setBuild(unsigned v);

    bool operator==(const VersionNumber& other) const;
    bool operator!=(const VersionNumber& other) const;

    QString toString() const;
    QString toAboutString() const;
    bool compatibleWith(const VersionNumber& other) const;

private:
    struct Impl;
    // Impl is incomplete here, so the destructor must be defined where Impl is complete. A
    // unique_ptr cannot be copied, so both copy operations need code of their own.
    std::unique_ptr<Impl> impl_;
};

} // namespace proj
} // namespace mvc
