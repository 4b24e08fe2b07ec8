/*
 * Binds the one-attribute value template to QColor, whose inherited load and save call the two
 * text conversions declared here.
 */
#pragma once

#include "SimpleValueContainerT.h"
#include <QColor>

namespace guimisc {
namespace xml {

class GUIMISC_EXPORT ColorContainer : public SimpleValueContainerT<QColor> {
public:
    explicit ColorContainer(const QString& name);
    ColorContainer(const QString& name, const QColor& defaultValue);
    ColorContainer(const ColorContainer& c);
    ~ColorContainer() override;

    using SimpleValueContainerT<QColor>::operator=;
    ColorContainer& operator=(const ColorContainer& c);

protected:
    QString toText(const QColor& v) const override;
    // Returning false makes the inherited load take the default colour.
    bool fromText(const QString& text, QColor* v) const override;
};

} // namespace xml
} // namespace guimisc
