#pragma once

#include "IntContainer.h"

namespace guimisc {
namespace xml {

// Opacity in percent (0 transparent, 100 opaque), stored as "opacity".
class GUIMISC_EXPORT OpacityContainer : public IntContainer {
public:
    static constexpr int DEFAULT_VALUE = 100;

    OpacityContainer();
    explicit OpacityContainer(int defaultValue);
    OpacityContainer(const OpacityContainer& c);
    ~OpacityContainer() override;

    using IntContainer::operator=;
    OpacityContainer& operator=(const OpacityContainer& c);

    // The value as a painter opacity, 0.0 to 1.0.
    double toReal() const;
};

} // namespace xml
} // namespace guimisc
