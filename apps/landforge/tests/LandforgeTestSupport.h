#pragma once

// Support of the editor's tests: an isolated settings store, a main view
// and a small primitive view with fixed transforms, and image checks.

#include "mvc/core/View.h"
#include "mvc/view/PrimitiveView.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTemporaryDir>

#include <memory>

namespace landforgetest {

// The settings store lives in a temporary folder while the object lives
// (XDG_CONFIG_HOME and the store's own path both point there).
class SettingsSandbox {
public:
    SettingsSandbox();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A main view of 200 x 100 pixels showing the world from x -10 to 10.
std::unique_ptr<mvc::core::View> makeMainView();

// A primitive view of 200 x 100 pixels, 10 pixels per world unit, centred
// on the origin.
class SmallPrimitiveView : public mvc::view::PrimitiveView {
public:
    SmallPrimitiveView();
};

// A white image of the size, painted by the routine.
template <class F>
QImage paintImage(const QSize& size, F routine)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    routine(&painter);
    painter.end();
    return image;
}

// Helpers paint with a transform and a drawn area the tests do not use.
template <class H>
QImage paintHelper(H& helper, const QSize& size = QSize(200, 100))
{
    return paintImage(size, [&](QPainter* p) { helper.paint(p, QTransform(), QRectF()); });
}

// Number of pixels that are not white, and the box around them.
int countNonWhite(const QImage& image);
QRect nonWhiteBox(const QImage& image);
int countColor(const QImage& image, QRgb color);
// True when a pixel of the color lies within d pixels of the position.
bool colorNear(const QImage& image, const QPointF& pos, QRgb color, int d = 1);

} // namespace landforgetest
