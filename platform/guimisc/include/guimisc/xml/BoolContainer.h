/*
 * Keeps a bool in one XML attribute. Loading, saving and the fallback to the default come from the
 * base template; this class adds the two conversions between bool and text that it calls.
 */
#pragma once

#include "SimpleValueContainerT.h"

namespace guimisc {
namespace xml {

class GUIMISC_EXPORT BoolContainer : public SimpleValueContainerT<bool> {
public:
    explicit BoolContainer(const QString& name);
    BoolContainer(const QString& name, const bool& defaultValue);
    BoolContainer(const BoolContainer& c);
    ~BoolContainer() override;

    using SimpleValueContainerT<bool>::operator=;
    BoolContainer& operator=(const BoolContainer& c);

protected:
    QString toText(const bool& v) const override;
    bool fromText(const QString& text, bool* v) const override;
};

} // namespace xml
} // namespace guimisc
