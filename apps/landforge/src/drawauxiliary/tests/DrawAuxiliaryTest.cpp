/*
 * Checks the text format through Dialog::parse alone, and the drawing by probing and comparing
 * grabbed images of the view. Scene joins a fixture's view, a window that exposes it and a dialog
 * that is a child of that window. Its apply types the text and clicks the real Apply button, so
 * the signal connection is exercised as well. Where figures must have gone or stayed, a test
 * expects an image identical to an earlier one.
 */
#include "LandforgeTestSupport.h"
#include "TestSupport.h"
#include "drawauxiliary/DrawAuxiliaryDialog.h"

#include "mvc/window/WindowInterfaces.h"

#include <QDialogButtonBox>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <random>

using namespace landforgetest;
using Dialog = landforge::DrawAuxiliaryDialog;

namespace {

// A project window whose main view is the fixture's.
class ViewWindow : public QMainWindow, public mvc::window::WindowWithViewI {
public:
    // The view is only borrowed. The dialog finds it by a dynamic_cast of its parent to
    // WindowWithViewI, so that interface must be a base of this window.
    explicit ViewWindow(mvc::core::View* view) : m_view(view) {}
    mvc::core::View* view() override { return m_view; }

private:
    mvc::core::View* m_view;
};

// The member order matters: the window needs the fixture's view, and the dialog needs the window.
// On destruction the window deletes its child dialog before the fixture goes, so the dialog's
// destructor can still reach the view.
struct Scene {
    testsupport::Fixture fixture;
    ViewWindow window{fixture.view};
    Dialog* dialog = new Dialog(&window);

    Scene() { fixture.view->fit(QRectF(-1, -1, 4, 3)); }

    QImage apply(const QString& text)
    {
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit"))->setPlainText(text);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Apply)->click();
        return grab();
    }
    QImage grab() { return fixture.view->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    QPointF at(double x, double y) const { return fixture.view->conv(QPointF(x, y)); }
};

const QRgb red = qRgb(255, 0, 0);

} // namespace

TEST(DrawAuxiliary, TextFormatCases)
{
    struct Case {
        const char* text;
        const char* error;                                 // nullptr: parsed
        std::vector<std::tuple<int, QString, int>> groups; // points, colour, type
    };
    // Failing cases list no groups, even where valid points precede the bad line, since parse
    // clears what it has collected.
    const Case cases[] = {
        {"0 0\n10 0\n10 10", nullptr, {{3, "#000000", Dialog::Polyline}}},
        {"#type: edge\n#color: red\n0 0\n1 1\n2 2", nullptr, {{3, "red", Dialog::Edge}}},
        {"# color: #00ff00\n0 0", nullptr, {{1, "#00ff00", Dialog::Polyline}}},
        {"#type: Triangle\n0 0\n1 0\n0 1\n5 5", nullptr, {{4, "#000000", Dialog::Triangle}}},
        {"0 0\n1 1\n#color: blue", nullptr, {{2, "blue", Dialog::Polyline}}},
        {"0 0\n1 1\n\n#color: blue", nullptr, {{2, "#000000", Dialog::Polyline}}},
        {"#Color: red\n0 0", "Invalid key: Color", {}},
        {"##  type : POINT\n0 0\n\n\n1 1", nullptr, {{1, "#000000", Dialog::Point}, {1, "#000000", Dialog::Point}}},
        {"# # type: circle\n0 0", nullptr, {{1, "#000000", Dialog::Polyline}}},
        {"#type edge\n0 0", nullptr, {{1, "#000000", Dialog::Polyline}}},
        {"#type: circle", "Invalid type: circle", {}},
        {" 0 0", "Invalid coordinates:  0 0", {}},
        {"0 0 7\n1\t1", nullptr, {{2, "#000000", Dialog::Polyline}}},
        {"0 0\n1 1\nfoo", "Invalid coordinates: foo", {}},
        {"0", "Invalid coordinates: 0", {}},
        {"0,5 1", "Invalid coordinates: 0,5 1", {}},
        {"nan 1", "Invalid coordinates: nan 1", {}},
        {"1e999 1", "Invalid coordinates: 1e999 1", {}},
        {"#color: nosuchcolour:extra\n0 0\r\n1 1\r\n\r\n", nullptr, {{2, "nosuchcolour", Dialog::Polyline}}},
        {"", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Dialog::AuxiliaryGroup> groups;
        QString error;
        const bool ok = Dialog::parse(QString::fromUtf8(c.text), &groups, &error);
        EXPECT_EQ(ok, c.error == nullptr);
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        ASSERT_EQ(groups.size(), c.groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(static_cast<int>(groups[i].points.size()), std::get<0>(c.groups[i]));
            EXPECT_EQ(groups[i].color, std::get<1>(c.groups[i]));
            EXPECT_EQ(groups[i].type, std::get<2>(c.groups[i]));
        }
    }
    std::vector<Dialog::AuxiliaryGroup> groups;
    QString error;
    Dialog::parse(QStringLiteral("0 0 7\n-1.5e1 2"), &groups, &error);
    EXPECT_EQ(groups[0].points[0].x(), 0);
    EXPECT_EQ(groups[0].points[1].x(), -15);
    EXPECT_EQ(groups[0].points[1].y(), 2);
}

TEST(DrawAuxiliary, ApplyDrawsTheEdgeAndItsMarkersInRed)
{
    Scene scene;
    const QImage before = scene.grab();
    const QImage image = scene.apply(QStringLiteral("#type: edge\n#color: red\n0 0\n1 1\n2 2"));
    // The segment from (0, 0) to (1, 1) ...
    EXPECT_TRUE(colorNear(image, scene.at(0.5, 0.5), red));
    EXPECT_TRUE(colorNear(image, scene.at(0.25, 0.25), red));
    // ... but none from (1, 1) on to (2, 2): that point keeps only its marker.
    EXPECT_FALSE(colorNear(image, scene.at(1.5, 1.5), red, 2));
    for (double p : {0.0, 1.0, 2.0}) {
        EXPECT_EQ(image.pixel(scene.at(p, p).toPoint()), red);
    }
    EXPECT_EQ(scene.dialog->helpers().size(), 2u);

    // A text with an error leaves the view as it was before any figure.
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    // The warning box is modal and holds up the click until it is answered, so the answerer has to
    // exist first. The two points before the bad header are dropped, and the earlier figures go
    // with them.
    const QImage afterError = scene.apply(QStringLiteral("0 0\n1 1\n#kind: x"));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Invalid key: kind")});
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Warning")});
    EXPECT_EQ(afterError, before);
    EXPECT_TRUE(scene.dialog->helpers().empty());
    EXPECT_TRUE(scene.dialog->groups().empty());
}

TEST(DrawAuxiliary, OkDrawsAndCancelKeepsTheFiguresAndTheText)
{
    Scene scene;
    auto edit = scene.dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit"));
    auto buttons = scene.dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    scene.dialog->show();
    // The first three points make the triangle, and (1, 1) is left over with only its marker. The
    // probes (1, 0) and (0, 1) below are midpoints of two sides, away from the markers.
    edit->setPlainText(QStringLiteral("#color: red\n#type: triangle\n0 0\n2 0\n0 2\n1 1"));
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(scene.dialog->result(), QDialog::Accepted);
    const QImage drawn = scene.grab();
    EXPECT_TRUE(colorNear(drawn, scene.at(1, 0), red));
    EXPECT_TRUE(colorNear(drawn, scene.at(0, 1), red));

    scene.dialog->show();
    edit->setPlainText(QStringLiteral("5 5"));
    buttons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(scene.dialog->result(), QDialog::Rejected);
    EXPECT_EQ(scene.grab(), drawn);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("5 5"));

    // An empty text clears the figures without a message.
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    // An empty text splits into one blank line, which parses without error into no groups; apply
    // then removes the old helpers and adds none.
    const QImage cleared = scene.apply(QString());
    EXPECT_FALSE(colorNear(cleared, scene.at(1, 0), red, 3));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(DrawAuxiliary, AnyTextEndsInADrawingOrAMessage)
{
    Scene scene;
    // The characters favour input that is nearly valid: digits, separators and the letters of the
    // keywords, with the line break doubled to get more short lines. Non-ASCII characters, a null
    // and a replacement character are mixed in.
    const QString alphabet = QString::fromUtf8("0123456789 \t\n\n#:.-+eE,abcxyz\xc3\xa9\xe6\xb0\xb4") + QChar(0) +
                             QChar(0xFFFD) + QStringLiteral("colortypepointedge");
    // The fixed seed repeats the same texts from run to run, so a failure can be reproduced.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 200);
    for (int i = 0; i < 300; ++i) {
        QString text;
        const int n = length(gen);
        for (int k = 0; k < n; ++k) {
            text += alphabet[pick(gen)];
        }
        std::vector<Dialog::AuxiliaryGroup> groups;
        QString error;
        const bool ok = Dialog::parse(text, &groups, &error);
        EXPECT_TRUE(ok ? error.isEmpty() : (error.startsWith(QStringLiteral("Invalid ")) && groups.empty()));
    }
    // A long text of valid points draws.
    QString many = QStringLiteral("#type: point\n");
    for (int i = 0; i < 20000; ++i) {
        // The points repeat six places, with x from 0 to 2 and y 0 or 1: i = 7 gives (1, 0).
        many += QStringLiteral("%1 %2\n").arg(i % 3).arg((i / 3) % 2);
    }
    scene.apply(many);
    // No blank line or second header interrupts the points, so they form one group, closed at the
    // latest by the empty line after the last line break.
    ASSERT_EQ(scene.dialog->groups().size(), 1u);
    EXPECT_EQ(scene.dialog->groups()[0].points.size(), 20000u);
}

TEST(DrawAuxiliary, FiguresLeaveTheViewWithTheDialog)
{
    Scene scene;
    const QImage before = scene.grab();
    scene.apply(QStringLiteral("#color: red\n0 0\n1 1"));
    // The destructor takes the helpers off the view. Deleting the dialog also removes it from the
    // window's children, so the window does not delete it again when the scene ends.
    delete scene.dialog;
    scene.dialog = nullptr;
    EXPECT_EQ(scene.grab(), before);

    // Without a window that has a view the dialog parses and draws nothing.
    QMainWindow plain;
    // Declared after its parent, this dialog is destroyed first and leaves the parent's child
    // list, so the window does not try to delete an object on the stack.
    Dialog lonely(&plain);
    lonely.findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit"))->setPlainText(QStringLiteral("0 0\n1 1"));
    lonely.apply();
    EXPECT_EQ(lonely.groups().size(), 1u);
    EXPECT_TRUE(lonely.helpers().empty());
}
