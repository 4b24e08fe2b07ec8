/*
 * Tests the logo item of a graphics view from stored setting to drawn pixels. The fixture tests
 * put an item into a live 400 x 300 view, change it through the dialog, the undo stack, XML or the
 * mouse, and then compare the rendered frame with the resource image at the place the setting
 * computes. The later tests work on the setting, its undo command and its edit widget without a
 * view. They still need the application object, so each starts with ensureVtkApp().
 */
#include "LogoDataItem.h"
#include "LogoSetting.h"
#include "LogoSettingEditWidget.h"
#include "ValueModifyCommmand.h"

#include "GraphicsWindowSimpleDataModel.h"
#include "HostTestSupport.h"
#include "ImageSettingWidget.h"
#include "IntContainer.h"
#include "Umbo.h"
#include "VTKGraphicsView.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSurfaceFormat>
#include <QTest>
#include <QUndoStack>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>
#include <vtkActor2D.h>
#include <vtkActor2DCollection.h>
#include <vtkRenderer.h>

namespace {

// The default surface format has to be in place before the application object exists, as Qt may
// create shared OpenGL contexts from it at startup. Once an application exists the format is left
// alone, so calling this again from another test is harmless.
QApplication* ensureVtkApp()
{
    if (QApplication::instance() == nullptr) {
        QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    }
    return ensureHostTestApp();
}

// The tests ask for 40, 80 and 160 pixels, the edge lengths of the small, standard and large logo.
// The fixed format gives the comparison an alpha value for each pixel.
QImage resourceImage(int pixels)
{
    return QImage(QString(":/libs/dataitem/logo/images/logo_%1.png").arg(pixels))
        .convertToFormat(QImage::Format_ARGB32);
}

// Opaque pixels of the image that the frame shows differently at the place.
int mismatchedPixels(const QImage& frame, const QImage& image, const QPoint& place)
{
    int bad = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor expected = image.pixelColor(x, y);
            // A partly transparent pixel is blended with the background on screen, so its colour
            // in the frame can't be compared with the image.
            if (expected.alpha() != 255) {
                continue;
            }
            const QColor shown = frame.pixelColor(place.x() + x, place.y() + y);
            // Each channel may be off by 2 to allow for rounding while drawing. With an expected
            // red of 200, shown values from 198 to 202 pass and 203 counts as a mismatch.
            if (std::abs(shown.red() - expected.red()) > 2 || std::abs(shown.green() - expected.green()) > 2 ||
                std::abs(shown.blue() - expected.blue()) > 2) {
                ++bad;
            }
        }
    }
    return bad;
}

// Gives each test a shown view with one logo item that is also the active item. The item pointer
// is a plain one: a test that deletes the item has to replace the pointer or set it to null.
class LogoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 300);
        view.show();
        // A frame can be rendered and grabbed only once the window is really on screen. If that
        // fails, the assertion ends SetUp and the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        item = new LogoDataItem(model.rootDataItem());
        model.setActiveDataItem(item);
    }
    // Dialogs left open by a test are top-level widgets, so they are deleted here, while the
    // model, the undo stack and the view of the fixture still exist.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(w) != nullptr) {
                delete w;
            }
        }
    }

    QImage frame()
    {
        // Renders explicitly, so that the grabbed image holds the current setting and not the
        // result of an earlier paint.
        view.render();
        return view.grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    }

    // The open property dialog.
    QDialog* dialog()
    {
        // Searches by visibility and title, so a dialog that was closed but not yet deleted is not
        // returned. The result is null when no such dialog is open.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto d = qobject_cast<QDialog*>(w);
            if (d != nullptr && d->isVisible() && d->windowTitle() == "Logo Setting") {
                return d;
            }
        }
        return nullptr;
    }

    void expectShows(int pixels)
    {
        // The place comes from the setting itself, so the check holds wherever the margins put the
        // logo. The size is compared separately, because the pixel check uses only the top left
        // corner.
        const QRect place = item->setting()->imageSetting.imageRect(view.size());
        EXPECT_EQ(QSize(pixels, pixels), place.size());
        EXPECT_EQ(0, mismatchedPixels(frame(), resourceImage(pixels), place.topLeft())) << pixels;
    }

    // Members are built in the order of declaration: the application must come before the view,
    // which is a widget. The model takes the addresses of the view and the stack, so it comes
    // after both and is destroyed before them.
    QApplication* app = ensureVtkApp();
    VTKGraphicsView view;
    QUndoStack stack;
    GraphicsWindowSimpleDataModel model{&view, &stack};
    LogoDataItem* item = nullptr;
};

TEST_F(LogoTest, NewItemShowsStandardImageAtBottomRight)
{
    EXPECT_EQ(LogoSetting::Standard, item->setting()->imageSize.value());
    EXPECT_FALSE(item->isDeletable());
    EXPECT_EQ("Logo", item->caption());
    // IsItemPresent() returns the position in the collection counted from 1, and 0 when the actor
    // is absent, so the result is reduced to 0 or 1 before the comparison.
    EXPECT_EQ(1, model.graphicsView()->mainRenderer()->GetActors2D()->IsItemPresent(item->actor()) > 0 ? 1 : 0);
    EXPECT_EQ(1, item->actor2DCollection()->GetNumberOfItems());
    // the corner 7 with margins of 1 % of the 400 x 300 view
    EXPECT_EQ(QRect(316, 217, 80, 80), item->setting()->imageSetting.imageRect(view.size()));
    expectShows(80);

    // a hidden item shows nothing of the logo there
    item->setVisible(false);
    // The place has 80 x 80 = 6400 pixels. The bound is well below that, since transparent pixels
    // are skipped and some opaque ones may resemble the background.
    EXPECT_GT(mismatchedPixels(frame(), resourceImage(80), QPoint(316, 217)), 1000);
}

TEST_F(LogoTest, DialogChangesSizeAndOneUndoRestores)
{
    item->showPropertyDialog();
    QDialog* d = dialog();
    ASSERT_NE(nullptr, d);
    auto small = d->findChild<QRadioButton*>("smallRadioButton");
    auto standard = d->findChild<QRadioButton*>("standardRadioButton");
    auto large = d->findChild<QRadioButton*>("largeRadioButton");
    ASSERT_TRUE(small && standard && large);
    EXPECT_TRUE(standard->isChecked());
    auto buttons = d->findChild<QDialogButtonBox*>();

    small->setChecked(true);
    // Apply changes the item while the dialog stays open, so the same buttons serve for the second
    // change.
    buttons->button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(LogoSetting::Small, item->setting()->imageSize.value());
    expectShows(40);

    large->setChecked(true);
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(LogoSetting::Large, item->setting()->imageSize.value());
    expectShows(160);
    // The command of Ok has merged with that of Apply. The undo below therefore goes from Large
    // straight to Standard and doesn't stop at Small.
    EXPECT_EQ(1, stack.count());

    stack.undo();
    EXPECT_EQ(LogoSetting::Standard, item->setting()->imageSize.value());
    expectShows(80);
    stack.redo();
    expectShows(160);
}

// Apply has already changed the item, so Cancel must restore the setting from before the dialog
// opened and not merely close the dialog.
TEST_F(LogoTest, CancelAfterApplyTakesTheChangeBack)
{
    item->showPropertyDialog();
    QDialog* d = dialog();
    ASSERT_NE(nullptr, d);
    d->findChild<QRadioButton*>("largeRadioButton")->setChecked(true);
    auto buttons = d->findChild<QDialogButtonBox*>();
    buttons->button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(LogoSetting::Large, item->setting()->imageSize.value());
    buttons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(LogoSetting::Standard, item->setting()->imageSize.value());
    expectShows(80);
}

TEST_F(LogoTest, ImageSizeSurvivesSaveAndLoad)
{
    item->setting()->imageSize = LogoSetting::Large;
    // Differs from the default of 0.01, so the value found after loading can only come from the
    // XML.
    item->setting()->imageSetting.horizontalMargin = 0.05;
    QString xml;
    QXmlStreamWriter writer(&xml);
    // The item writes its values as attributes of the element that is open, so the element has to
    // be started before the call.
    writer.writeStartElement("Logo");
    item->saveToProjectMainFile(writer);
    writer.writeEndElement();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    // The size is stored as the number of the enum value. Renumbering the enum would change the
    // meaning of saved projects.
    EXPECT_EQ("2", doc.documentElement().attribute("imageSize"));

    // The old item has to take its actor out of the renderer. With the collection empty, the logo
    // checked further down can only be drawn by the loaded item.
    delete item;
    EXPECT_EQ(0, view.mainRenderer()->GetActors2D()->GetNumberOfItems());
    item = new LogoDataItem(model.rootDataItem());
    item->loadFromProjectMainFile(doc.documentElement());
    EXPECT_EQ(LogoSetting::Large, item->setting()->imageSize.value());
    EXPECT_DOUBLE_EQ(0.05, item->setting()->imageSetting.horizontalMargin.value());
    expectShows(160);

    // the dialog opens on the loaded size
    item->showPropertyDialog();
    ASSERT_NE(nullptr, dialog());
    EXPECT_TRUE(dialog()->findChild<QRadioButton*>("largeRadioButton")->isChecked());
}

TEST_F(LogoTest, DraggingTheLogoShowsInTheOpenDialog)
{
    item->showPropertyDialog();
    QDialog* d = dialog();
    ASSERT_NE(nullptr, d);
    // The test relies on the order of the two spin boxes: the horizontal margin first, the
    // vertical one second.
    auto margins = d->findChild<ImageSettingWidget*>("imageSettingWidget")->findChildren<QDoubleSpinBox*>();
    ASSERT_EQ(2, margins.size());
    EXPECT_DOUBLE_EQ(0.01, margins[0]->value());

    // drag the logo 40 pixels left and 30 up
    const QPoint grab = item->setting()->imageSetting.imageRect(view.size()).center();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, grab);
    // The move covers half the way with the left button held, and the release supplies the rest.
    // The final margins are thus right only if the release position counts too.
    QMouseEvent move(QEvent::MouseMove, grab - QPoint(20, 15), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, grab - QPoint(40, 30));

    const ImageSettingContainer& s = item->setting()->imageSetting;
    // The margin grows with the distance from the corner: 4 + 40 = 44 pixels of 400 across, and 3
    // + 30 = 33 pixels of 300 down.
    EXPECT_NEAR(44.0 / 400, s.horizontalMargin.value(), 1e-9);
    EXPECT_NEAR(33.0 / 300, s.verticalMargin.value(), 1e-9);
    // The tolerance is wider here because a spin box rounds its value to the decimals it displays.
    EXPECT_NEAR(s.horizontalMargin.value(), margins[0]->value(), 1e-6);
    EXPECT_NEAR(s.verticalMargin.value(), margins[1]->value(), 1e-6);
    expectShows(80);

    // dragged past the corner, it stops at the view's edge
    const QPoint grab2 = s.imageRect(view.size()).center();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, grab2);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, grab2 + QPoint(200, 200));
    // Moving 200 pixels towards the corner would make the margins 44 - 200 = -156 and 33 - 200 =
    // -167 pixels. Negative positions are forbidden for the logo, so both end at 0.
    EXPECT_EQ(0.0, s.horizontalMargin.value());
    EXPECT_EQ(0.0, s.verticalMargin.value());
}

TEST_F(LogoTest, DeletedItemTakesItsDialogAlong)
{
    item->showPropertyDialog();
    // QPointer becomes null when its object is destroyed, which lets the test see the end of a
    // dialog it doesn't own.
    QPointer<QDialog> d = dialog();
    ASSERT_NE(nullptr, d.data());
    delete item;
    item = nullptr;
    // An object released with deleteLater() goes away only when its deferred delete event is
    // handled. No event loop runs here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(0, view.mainRenderer()->GetActors2D()->GetNumberOfItems());
    EXPECT_EQ(nullptr, model.activeDataItem());
}

// Commands without the dialog

TEST(LogoSettingCommand, MergeOnlyAfterApply)
{
    ensureVtkApp();
    struct Case {
        bool firstApply;
        int entries;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
        LogoSetting target;
        QUndoStack stack;
        LogoSetting small, large;
        small.imageSize = LogoSetting::Small;
        large.imageSize = LogoSetting::Large;
        // Both commands must share one id, since QUndoStack tries to merge only commands with
        // equal ids.
        const int id = Umbo::generateCommandId("LogoSetting");
        stack.push(new ValueModifyCommmand<LogoSetting>(id, c.firstApply, small, &target));
        stack.push(new ValueModifyCommmand<LogoSetting>(id, false, large, &target));
        EXPECT_EQ(c.entries, stack.count()) << c.firstApply;
        EXPECT_EQ(LogoSetting::Large, target.imageSize.value());
        stack.undo();
        EXPECT_EQ(c.firstApply ? LogoSetting::Standard : LogoSetting::Small, target.imageSize.value());
    }

    // a command on another setting never merges
    LogoSetting a, b, value;
    QUndoStack stack;
    const int id = Umbo::generateCommandId("LogoSetting");
    // The id is the same and the first command has the apply flag, so only the different targets
    // keep these two apart.
    stack.push(new ValueModifyCommmand<LogoSetting>(id, true, value, &a));
    stack.push(new ValueModifyCommmand<LogoSetting>(id, false, value, &b));
    EXPECT_EQ(2, stack.count());
}

// The second command merges into the first, and the entry takes over its cleared flag. The third
// then finds no apply command to merge with. One undo therefore leads back to Large, the value of
// the second command, and not to the default.
TEST(LogoSettingCommand, MergedCommandTakesLaterApplyFlag)
{
    ensureVtkApp();
    LogoSetting target, v1, v2, v3;
    v1.imageSize = LogoSetting::Small;
    v2.imageSize = LogoSetting::Large;
    v3.imageSize = LogoSetting::Small;
    QUndoStack stack;
    const int id = Umbo::generateCommandId("LogoSetting");
    stack.push(new ValueModifyCommmand<LogoSetting>(id, true, v1, &target));
    stack.push(new ValueModifyCommmand<LogoSetting>(id, false, v2, &target)); // merges, flag now clear
    stack.push(new ValueModifyCommmand<LogoSetting>(id, false, v3, &target)); // a new entry
    EXPECT_EQ(2, stack.count());
    stack.undo();
    EXPECT_EQ(LogoSetting::Large, target.imageSize.value());
}

TEST(LogoSettingValues, DefaultsCopiesAndForeignAssignment)
{
    ensureVtkApp();
    LogoSetting a;
    const ImageSettingContainer& s = a.imageSetting;
    EXPECT_EQ(7, s.position.value());
    EXPECT_DOUBLE_EQ(0.01, s.horizontalMargin.value());
    EXPECT_DOUBLE_EQ(0.01, s.verticalMargin.value());
    EXPECT_TRUE(s.fixSize.value());
    EXPECT_TRUE(s.autoSizeForced());
    EXPECT_TRUE(s.negativePositionForbidden());
    EXPECT_EQ(QSize(80, 80), s.imageBuilder()->size());

    // a copy has its own image builder that follows the copy's size
    a.imageSize = LogoSetting::Small;
    a.imageSetting.verticalMargin = 0.2;
    LogoSetting b(a);
    EXPECT_EQ(LogoSetting::Small, b.imageSize.value());
    EXPECT_DOUBLE_EQ(0.2, b.imageSetting.verticalMargin.value());
    b.imageSize = LogoSetting::Large;
    EXPECT_EQ(QSize(40, 40), a.imageSetting.imageBuilder()->size());
    EXPECT_EQ(QSize(160, 160), b.imageSetting.imageBuilder()->size());
    // With a shared builder, changing the size of one setting would also change the image drawn
    // for the other.
    EXPECT_NE(a.imageSetting.imageBuilder(), b.imageSetting.imageBuilder());
    EXPECT_TRUE(b.imageSetting.autoSizeForced());

    // a container of another class leaves the setting as it was
    IntContainer other("imageSize", 2);
    XmlAttributeContainer& base = a;
    // The foreign container has the same name as the size attribute, and its value 2 is the code
    // of Large. Neither is enough for a transfer: the class has to match. The assignment from b
    // below goes through the same base reference and does take effect.
    EXPECT_NO_THROW(base = other);
    EXPECT_EQ(LogoSetting::Small, a.imageSize.value());
    base = b;
    EXPECT_EQ(LogoSetting::Large, a.imageSize.value());
}

// A size code outside the enum is kept as read and not replaced by a default. The builder then
// reports an empty size, and building succeeds without touching the canvas.
TEST(LogoSettingValues, UnknownSizeCodeDrawsNothing)
{
    ensureVtkApp();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString("<Logo imageSize=\"5\"/>")));
    LogoSetting s;
    s.load(doc.documentElement());
    EXPECT_EQ(5, s.imageSize.value());
    EXPECT_EQ(QSize(0, 0), s.imageSetting.imageBuilder()->size());
    QImage canvas(10, 10, QImage::Format_ARGB32);
    // A new QImage has uninitialized pixels, so it needs a known content before the check that
    // nothing was drawn.
    canvas.fill(Qt::transparent);
    EXPECT_TRUE(s.imageSetting.imageBuilder()->build(&canvas));
    EXPECT_EQ(0, canvas.pixelColor(0, 0).alpha());
}

TEST(LogoSettingEditWidget, FormAndSetting)
{
    ensureVtkApp();
    LogoSettingEditWidget w;
    EXPECT_EQ("LogoSettingEditWidget", w.objectName());
    EXPECT_EQ(QSize(233, 84), w.size());
    // Without Q_OBJECT in the widget class, staticMetaObject would be that of QWidget, and its
    // superclass would be QObject.
    EXPECT_STREQ("QWidget", LogoSettingEditWidget::staticMetaObject.superClass()->className());
    EXPECT_TRUE(w.findChild<QRadioButton*>("standardRadioButton")->isChecked());
    // With no setting to modify, the widget returns null instead of a command, so a caller has to
    // check before pushing the result.
    EXPECT_EQ(nullptr, w.createModifyCommand(false)); // no setting yet

    LogoSetting s;
    s.imageSize = LogoSetting::Small;
    w.setSetting(&s);
    EXPECT_TRUE(w.findChild<QRadioButton*>("smallRadioButton")->isChecked());
    // The setting read back from the widget must also carry the two flags that the form has no
    // radio button for.
    const LogoSetting shown = w.setting();
    EXPECT_EQ(LogoSetting::Small, shown.imageSize.value());
    EXPECT_TRUE(shown.imageSetting.autoSizeForced());
    EXPECT_TRUE(shown.imageSetting.negativePositionForbidden());
}

} // namespace
