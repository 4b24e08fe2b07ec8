/*
 * Checks loading, placement, XML storage and the dialog against files made on the spot in
 * temporary folders. The loader tests compare positions with numbers known in advance, for a
 * GeoTIFF, a rotated world file and an image without georeference. The setting tests cover exact
 * storage and the repair of bad values. The dialog test types into the fields by object name and
 * answers the warning from a timer.
 */
#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageEditSettingDialog.h"
#include "gdalimg/GdalImageLoadError.h"
#include "gdalimg/GdalImageLoader.h"
#include "gdalimg/GdalImageSetting.h"

#include <guimisc/TmpFileCopyerToAscii.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gdalimg;

namespace {

QApplication* ensureApp()
{
    // QApplication keeps referring to argc and argv, so they must live as long as it does; hence
    // static.
    static int argc = 1;
    static char arg0[] = "gdalimg_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = nullptr;
    if (QApplication::instance() == nullptr) {
        app = new QApplication(argc, argv);
    }
    return app;
}

// Blue with a red first and a green last pixel, so that a flipped image or swapped colour channels
// would show.
QImage testImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(w - 1, h - 1, qRgb(0, 255, 0));
    return img;
}

// Returns void because ASSERT_TRUE needs it; a failure leaves only this helper, not the test that
// called it. The file is flushed and closed when f goes out of scope.
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

std::string str(const QString& s) { return s.toLocal8Bit().toStdString(); }

} // namespace

// The corners (1000, 2000) and (1040, 1980) span 40 x 20 units over 20 x 10 pixels, so the scale
// must be 2 and the angle 0.
TEST(GdalImageLoader, GeoTiffFromGdalTranslateKeepsPositionAndScale)
{
    QString prog = QStandardPaths::findExecutable("gdal_translate");
    if (prog.isEmpty()) {
        // The tool is not a part of this library, so a machine without it skips the test and does
        // not fail it.
        GTEST_SKIP() << "gdal_translate missing";
    }

    QTemporaryDir tmp;
    QString png = tmp.filePath("src.png");
    ASSERT_TRUE(testImage(20, 10).save(png));
    QString tif = tmp.filePath("geo.tif");
    QProcess p;
    p.start(prog, QStringList{"-q", "-of", "GTiff", "-a_ullr", "1000", "2000", "1040", "1980", png, tif});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(0, p.exitCode()) << p.readAllStandardError().toStdString();

    std::unique_ptr<GdalImage> img(GdalImageLoader::load(str(tif)));
    ASSERT_NE(nullptr, img);
    EXPECT_TRUE(img->isSettingLoaded());
    EXPECT_EQ(QSize(20, 10), img->image().size());
    // Setting the alpha bits on the loaded pixel limits the comparison to the colours.
    EXPECT_EQ(qRgb(255, 0, 0), img->image().pixel(0, 0) | 0xff000000);
    EXPECT_EQ(qRgb(0, 255, 0), img->image().pixel(19, 9) | 0xff000000);
    const auto& s = img->setting();
    EXPECT_DOUBLE_EQ(1000, s.position.value().x());
    EXPECT_DOUBLE_EQ(2000, s.position.value().y());
    EXPECT_DOUBLE_EQ(2, s.scale.value());
    EXPECT_DOUBLE_EQ(0, s.angle.value());
    // the far corner lands where gdal_translate put it
    QPointF corner = s.pixelToWorld(20, 10);
    EXPECT_NEAR(1040, corner.x(), 1e-9);
    EXPECT_NEAR(1980, corner.y(), 1e-9);
}

// Puts an image and its world file under non-ASCII names and loads them through a copy, checking
// that the rotation survives.
TEST(GdalImageLoader, RotatedWorldFileThroughAsciiCopy)
{
    QTemporaryDir tmp;
    QString folder = tmp.filePath(QString::fromUtf8("\xe7\x94\xbb\xe5\x83\x8f"));
    QDir().mkpath(folder);
    QString png = folder + QString::fromUtf8("/\xe5\x86\x99\xe7\x9c\x9f.png");
    ASSERT_TRUE(testImage(8, 4).save(png));

    const double pi = 3.141592653589793;
    double s = 0.5, th = 30.0 / 180 * pi;
    // The steps are about (0.433, 0.25) for one column and (0.25, -0.433) for one row: a scale of
    // 0.5 turned by 30 degrees counter-clockwise.
    double a = s * std::cos(th), d = s * std::sin(th), b = s * std::sin(th), e = -s * std::cos(th);
    double x0 = 300, y0 = -50;
    // world files give the centre of the top-left pixel
    QString world = QString("%1\n%2\n%3\n%4\n%5\n%6\n")
                        .arg(a, 0, 'g', 17)
                        .arg(d, 0, 'g', 17)
                        .arg(b, 0, 'g', 17)
                        .arg(e, 0, 'g', 17)
                        .arg(x0 + a / 2 + b / 2, 0, 'g', 17)
                        .arg(y0 + d / 2 + e / 2, 0, 'g', 17);
    // The world file has the base name of the image and the extension .pgw, by which GDAL finds it
    // beside a PNG.
    writeText(folder + QString::fromUtf8("/\xe5\x86\x99\xe7\x9c\x9f.pgw"), world);

    QString work = tmp.filePath("work");
    QDir().mkpath(work);
    guimisc::TmpFileCopyerToAscii copy(png, work, true);
    std::unique_ptr<GdalImage> img(GdalImageLoader::load(copy.filename()));
    // The PNG itself has no georeference, so this holds only if the world file can be found from
    // the copy's name too.
    ASSERT_TRUE(img->isSettingLoaded());
    EXPECT_NEAR(30.0, img->setting().angle.value(), 1e-9);
    EXPECT_NEAR(0.5, img->setting().scale.value(), 1e-12);
    // The file gave the pixel's centre, half a column and half a row further on; the setting must
    // hold the corner (300, -50) again.
    EXPECT_NEAR(x0, img->setting().position.value().x(), 1e-9);
    EXPECT_NEAR(y0, img->setting().position.value().y(), 1e-9);
    // One column and one row from the corner add both steps, which also checks the direction of
    // the rows under rotation.
    QPointF p = img->setting().pixelToWorld(1, 1);
    EXPECT_NEAR(x0 + a + b, p.x(), 1e-9);
    EXPECT_NEAR(y0 + d + e, p.y(), 1e-9);
}

// Without a georeference the loader must leave the default setting, with scale 1 and the flag
// false.
TEST(GdalImageLoader, PlainImageHasNoSetting)
{
    QTemporaryDir tmp;
    QString png = tmp.filePath("plain.png");
    ASSERT_TRUE(testImage(5, 3).save(png));
    std::unique_ptr<GdalImage> img(GdalImageLoader::load(str(png)));
    EXPECT_FALSE(img->isSettingLoaded());
    EXPECT_EQ(QSize(5, 3), img->image().size());
    EXPECT_EQ(1.0, img->setting().scale.value());
}

TEST(GdalImageLoader, BadFilesThrow)
{
    QTemporaryDir tmp;
    QString txt = tmp.filePath("not-image.png");
    writeText(txt, "hello");
    // delete frees the image should load() return one after all; a file with an image's extension
    // but plain text inside must be refused by its content.
    EXPECT_THROW(delete GdalImageLoader::load(str(txt)), GdalImageLoadError);
    EXPECT_THROW(delete GdalImageLoader::load(str(tmp.filePath("missing.tif"))), GdalImageLoadError);
    try {
        delete GdalImageLoader::load(str(tmp.filePath("missing.tif")));
    } catch (const GdalImageLoadError& e) {
        // The message has to name the file, so that the user can tell which one failed.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("missing.tif"));
    }
}

TEST(GdalImageSetting, XmlRoundTripAndCopy)
{
    GdalImageSetting s;
    s.position = QPointF(123456.789, -0.001);
    // Many digits on purpose: the comparisons below are exact, so a save that rounds to a few
    // digits would fail.
    s.angle = 12.345678901234567;
    s.scale = 0.0123;

    QString buffer;
    QXmlStreamWriter w(&buffer);
    w.writeStartElement("BackgroundImage");
    // The setting shares its element with attributes of others and must load beside them.
    w.writeAttribute("filename", "a.png");
    s.save(&w);
    w.writeEndElement();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(buffer));
    GdalImageSetting t;
    t.load(doc.documentElement());
    EXPECT_EQ(s.position.value(), t.position.value());
    EXPECT_EQ(s.angle.value(), t.angle.value());
    EXPECT_EQ(s.scale.value(), t.scale.value());

    GdalImageSetting c(s);
    // A change to the copy must not reach s; the assignment after it must then bring c back from 5
    // to 0.0123.
    c.scale = 5;
    EXPECT_EQ(0.0123, s.scale.value());
    c = s;
    EXPECT_EQ(0.0123, c.scale.value());

    GdalImage img(QImage(2, 2, QImage::Format_RGB32), s);
    EXPECT_TRUE(img.isSettingLoaded());
    GdalImage plain(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(plain.isSettingLoaded());
    // An image built without a placement can still be given one later.
    plain.setSetting(s);
    EXPECT_EQ(0.0123, plain.setting().scale.value());
}

// A damaged project file must not give a placement that cannot be drawn.
TEST(GdalImageSetting, LoadKeepsValuesUsable)
{
    struct Case {
        const char* attributes;
        QPointF position;
        double angle;
        double scale;
    };
    // Covers zero and negative scales, which rise to scaleMin, values that are not finite, which
    // fall back to defaults, and good values, which stay. The angle -400 is kept as it is and not
    // brought into one turn.
    const Case cases[] = {
        {"scale=\"0\"", QPointF(0, 0), 0, GdalImageSetting::scaleMin},
        {"scale=\"-2\"", QPointF(0, 0), 0, GdalImageSetting::scaleMin},
        {"scale=\"nan\" angle=\"inf\"", QPointF(0, 0), 0, 1},
        {"position=\"nan,5\" angle=\"30\" scale=\"0.5\"", QPointF(0, 0), 30, 0.5},
        {"position=\"7,5\" angle=\"-400\" scale=\"3\"", QPointF(7, 5), -400, 3},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString("<BackgroundImage %1/>").arg(c.attributes)));
        // A new setting for each case, so that nothing left from the case before can hide a
        // missing default.
        GdalImageSetting s;
        s.load(doc.documentElement());
        EXPECT_EQ(c.position, s.position.value()) << c.attributes;
        EXPECT_EQ(c.angle, s.angle.value()) << c.attributes;
        EXPECT_EQ(c.scale, s.scale.value()) << c.attributes;
    }
}

// Walks through one accepted edit and one refused edit on the same dialog, without showing it.
TEST(GdalImageEditSettingDialog, EditsAndRefusesBadScale)
{
    // Widgets cannot be created before a QApplication exists.
    ensureApp();
    GdalImageEditSettingDialog dlg;
    GdalImageSetting s;
    s.position = QPointF(10, 20);
    s.angle = 45;
    s.scale = 2;
    dlg.setSetting(s);
    dlg.setWidth(100);
    dlg.setHeight(50);
    EXPECT_EQ(QPointF(10, 20), dlg.setting().position.value());
    EXPECT_EQ(45.0, dlg.setting().angle.value());

    dlg.findChild<QLineEdit*>("xEdit")->setText("-3.5");
    dlg.findChild<QLineEdit*>("scaleEdit")->setText("0.25");
    // Called directly, without exec(), so the outcome is read from result().
    dlg.accept();
    EXPECT_EQ(QDialog::Accepted, dlg.result());
    EXPECT_EQ(-3.5, dlg.setting().position.value().x());
    EXPECT_EQ(0.25, dlg.setting().scale.value());

    // Clears the Accepted left by the first edit; otherwise the check after the refusal would tell
    // nothing.
    dlg.setResult(QDialog::Rejected);
    dlg.findChild<QLineEdit*>("scaleEdit")->setText("0");
    bool warned = false;
    // The warning blocks inside accept() in an event loop of its own, so the timer has to be
    // started first; it fires in that loop and closes the box.
    QTimer::singleShot(50, [&warned]() {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            warned = true;
            box->accept();
        }
    });
    dlg.accept();
    EXPECT_TRUE(warned);
    EXPECT_EQ(QDialog::Rejected, dlg.result());
    // The field still holds "0", which cannot be used, so setting() returns the scale accepted
    // before.
    EXPECT_EQ(0.25, dlg.setting().scale.value());
}
