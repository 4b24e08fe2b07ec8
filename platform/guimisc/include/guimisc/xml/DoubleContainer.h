/*
 * Keeps a double in one attribute through the inherited load and save.
 */
#pragma once

#include "SimpleValueContainerT.h"

namespace guimisc {
namespace xml {

class GUIMISC_EXPORT DoubleContainer : public SimpleValueContainerT<double> {
public:
    explicit DoubleContainer(const QString& name);
    DoubleContainer(const QString& name, const double& defaultValue);
    DoubleContainer(const DoubleContainer& c);
    ~DoubleContainer() override;

    using SimpleValueContainerT<double>::operator=;
    // This declaration would hide the base assignments; the using line above keeps assignment from
    // a plain double working.
    DoubleContainer& operator=(const DoubleContainer& c);

protected:
    QString toText(const double& v) const override;
    bool fromText(const QString& text, double* v) const override;
};

} // namespace xml
} // namespace guimisc
