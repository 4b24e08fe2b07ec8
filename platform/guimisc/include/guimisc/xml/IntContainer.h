/*
 * Gives the one-attribute value template its int form. EnumContainerT and OpacityContainer inherit
 * the text conversions from here, so a change to either conversion reaches them too.
 */
#pragma once

#include "SimpleValueContainerT.h"

namespace guimisc {
namespace xml {

class GUIMISC_EXPORT IntContainer : public SimpleValueContainerT<int> {
public:
    explicit IntContainer(const QString& name);
    IntContainer(const QString& name, const int& defaultValue);
    IntContainer(const IntContainer& c);
    ~IntContainer() override;

    using SimpleValueContainerT<int>::operator=;
    IntContainer& operator=(const IntContainer& c);

protected:
    QString toText(const int& v) const override;
    bool fromText(const QString& text, int* v) const override;
};

} // namespace xml
} // namespace guimisc
