/*
 * Keeps a QString in one attribute through the inherited load and save.
 */
#pragma once

#include "SimpleValueContainerT.h"
#include <QString>

namespace guimisc {
namespace xml {

class GUIMISC_EXPORT StringContainer : public SimpleValueContainerT<QString> {
public:
    explicit StringContainer(const QString& name);
    StringContainer(const QString& name, const QString& defaultValue);
    StringContainer(const StringContainer& c);
    ~StringContainer() override;

    using SimpleValueContainerT<QString>::operator=;
    StringContainer& operator=(const StringContainer& c);

protected:
    QString toText(const QString& v) const override;
    // An attribute that is present but empty still comes here; the default applies when it is
    // absent or this returns false.
    bool fromText(const QString& text, QString* v) const override;
};

} // namespace xml
} // namespace guimisc
