/*
 * Sets up the editor tests' settings store and fixed views, and checks painted images pixel by
 * pixel. Both views measure 200 x 100 pixels, so a test can work out by hand where a world point
 * is drawn. The image checks compare whole pixel values, so a blended edge pixel counts as neither
 * white nor the pure color.
 */
#include "LandforgeTestSupport.h"

#include <QSettings>

namespace landforgetest {

SettingsSandbox::SettingsSandbox()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

std::unique_ptr<mvc::core::View> makeMainView()
{
    std::unique_ptr<mvc::core::View> view(new mvc::core::View(nullptr));
    view->resize(200, 100);
    view->fit(QRectF(-10, -5, 20, 10));
    return view;
}

SmallPrimitiveView::SmallPrimitiveView() : PrimitiveView(nullptr)
{
    resize(200, 100);
    setScale(10);
    setCenterPoint(QPointF(0, 0));
    updateTransform();
}

int countNonWhite(const QImage& image)
{
    return image.width() * image.height() - countColor(image, qRgb(255, 255, 255));
}

QRect nonWhiteBox(const QImage& image)
{
    // A null box adds nothing to a union, so an all-white image returns a null QRect.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

int countColor(const QImage& image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixel(x, y) == color ? 1 : 0;
        }
    }
    return n;
}

bool colorNear(const QImage& image, const QPointF& pos, QRgb color, int d)
{
    // The cast truncates: x = 10.9 with d = 1 searches columns 9 to 11.
    const int cx = static_cast<int>(pos.x()), cy = static_cast<int>(pos.y());
    for (int y = cy - d; y <= cy + d; ++y) {
        for (int x = cx - d; x <= cx + d; ++x) {
            if (image.rect().contains(x, y) && image.pixel(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

} // namespace landforgetest
