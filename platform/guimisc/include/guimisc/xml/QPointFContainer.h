/*
 * Keeps a point in a single attribute, so both coordinates share one text, which fromText has to
 * split again.
 */
#pragma once

#include "SimpleValueContainerT.h"
#include <QPointF>

namespace guimisc {
namespace xml {

class GUIMISC_EXPORT QPointFContainer : public SimpleValueContainerT<QPointF> {
public:
    explicit QPointFContainer(const QString& name);
    QPointFContainer(const QString& name, const QPointF& defaultValue);
    QPointFContainer(const QPointFContainer& c);
    ~QPointFContainer() override;

    using SimpleValueContainerT<QPointF>::operator=;
    QPointFContainer& operator=(const QPointFContainer& c);

protected:
    QString toText(const QPointF& v) const override;
    // On false the inherited load discards *v and takes the default point.
    bool fromText(const QString& text, QPointF* v) const override;
};

} // namespace xml
} // namespace guimisc
