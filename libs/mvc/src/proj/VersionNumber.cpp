#include "mvc/proj/VersionNumber.h"

#include <QObject>
#include <QStringList>

#include <cstdint>

namespace mvc {
namespace proj {

struct VersionNumber::Impl {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t fix = 0;
    std::uint32_t build = 0;
};

VersionNumber::VersionNumber() : impl_(new Impl) {}

VersionNumber::VersionNumber(unsigned major, unsigned minor, unsigned fix, unsigned build) : impl_(new Impl)
{
    impl_->major = major;
    impl_->minor = minor;
    impl_->fix = fix;
    impl_->build = build;
}

VersionNumber::VersionNumber(const QString& text) : impl_(new Impl)
{
    if (text.isEmpty()) {
        return;
    }
    // Empty parts are kept so that the later ones stay in place: "1..3" gives major 1, minor 0,
    // fix 3.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    std::uint32_t* targets[] = {&impl_->major, &impl_->minor, &impl_->fix, &impl_->build};
    // Stops at the shorter of the two lists, so a fifth part is ignored and absent ones keep their
    // 0.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        // Fails on letters, signs such as "-1" and values too large for unsigned; "1.2b.3" is read
        // as 1.0.3.
        const unsigned v = parts.at(i).toUInt(&ok, 10);
        *targets[i] = ok ? v : 0;
    }
}

VersionNumber::VersionNumber(const VersionNumber& other) : impl_(new Impl(*other.impl_)) {}

// Takes over the other's Impl. The source must be assigned to before its parts are read again.
VersionNumber::VersionNumber(VersionNumber&& other) noexcept = default;

VersionNumber::~VersionNumber() = default;

VersionNumber& VersionNumber::operator=(const VersionNumber& other)
{
    if (this != &other) {
        // A number that was moved from has no Impl left, so it gets a new one before the copy.
        if (!impl_) {
            impl_.reset(new Impl);
        }
        *impl_ = *other.impl_;
    }
    return *this;
}

VersionNumber& VersionNumber::operator=(VersionNumber&& other) noexcept = default;

unsigned VersionNumber::major() const { return impl_->major; }
unsigned VersionNumber::minor() const { return impl_->minor; }
unsigned VersionNumber::fix() const { return impl_->fix; }
unsigned VersionNumber::build() const { return impl_->build; }
void VersionNumber::setMajor(unsigned v) { impl_->major = v; }
void VersionNumber::setMinor(unsigned v) { impl_->minor = v; }
void VersionNumber::setFix(unsigned v) { impl_->fix = v; }
void VersionNumber::setBuild(unsigned v) { impl_->build = v; }

bool VersionNumber::operator==(const VersionNumber& other) const
{
    return impl_->major == other.impl_->major && impl_->minor == other.impl_->minor && impl_->fix == other.impl_->fix &&
           impl_->build == other.impl_->build;
}

bool VersionNumber::operator!=(const VersionNumber& other) const { return !(*this == other); }

QString VersionNumber::toString() const
{
    QString s = QString::number(impl_->major) + QLatin1Char('.') + QString::number(impl_->minor);
    if (impl_->fix != 0 || impl_->build != 0) {
        s += QLatin1Char('.') + QString::number(impl_->fix);
    }
    if (impl_->build != 0) {
        s += QLatin1Char('.') + QString::number(impl_->build);
    }
    return s;
}

QString VersionNumber::toAboutString() const
{
    QString s = QString::number(impl_->major) + QLatin1Char('.') + QString::number(impl_->minor);
    if (impl_->fix != 0 || impl_->build != 0) {
        s += QLatin1Char('.') + QString::number(impl_->fix);
    }
    if (impl_->build != 0) {
        s += QObject::tr(" Revision %1").arg(impl_->build);
    }
    return s;
}

bool VersionNumber::compatibleWith(const VersionNumber& other) const
{
    // Not symmetric: 2.5 is compatible with 2.3, but 2.3 is not with 2.5, and neither is with 3.0.
    return impl_->major == other.impl_->major && impl_->minor >= other.impl_->minor;
}

} // namespace proj
} // namespace mvc
