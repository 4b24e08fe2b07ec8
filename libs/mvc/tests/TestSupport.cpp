/*
 * Holds the bodies that the shared test classes need outside their header, and starts Qt once for
 * the whole test program. Saving and loading walk the item tree: an item writes its children as
 * nested elements and reads them back by position. The Qt application comes from a googletest
 * environment that is registered during static initialisation, so a test needs no code of its own
 * for it.
 */
#include "TestSupport.h"

#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QStandardItem>
#include <QDomElement>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace testsupport {

mvc::core::ModelItemView* TestItem::buildView() const { return new TestItemView(this); }

mvc::core::ModelItemController* TestItem::buildController() const { return new TestController(this); }

void TestItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const
{
    if (item()->paintLog) {
        item()->paintLog->push_back(item()->caption());
    }
    // The log above works without a painter, which lets a test check the order of drawing alone;
    // filling needs one.
    if (!item()->box.isNull() && painter) {
        const mvc::core::View* v = view();
        // World y grows upwards and widget y downwards, so the mapped corners come out swapped;
        // normalized() gives the rectangle a positive size again.
        const QRectF r(v->conv(item()->box.topLeft()), v->conv(item()->box.bottomRight()));
        painter->fillRect(r.normalized(), Qt::red);
    }
}

void saveChildren(const mvc::core::ModelItem* item, QXmlStreamWriter* writer)
{
    for (auto child : item->childItems()) {
        writer->writeStartElement(QStringLiteral("Item"));
        child->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
}

void loadChildren(const mvc::core::ModelItem* item, const QDomElement& element)
{
    QDomElement e = element.firstChildElement(QStringLiteral("Item"));
    for (auto child : item->childItems()) {
        // With fewer elements than children the remaining children keep their state; surplus
        // elements are ignored.
        if (e.isNull()) {
            break;
        }
        child->loadFromProjectMainFile(e);
        e = e.nextSiblingElement(QStringLiteral("Item"));
    }
}

void TestItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { saveChildren(this, writer); }

void TestItem::doLoadFromProjectMainFile(const QDomElement& element) { loadChildren(this, element); }

void TestController::addCustomMenuItems(QMenu* menu)
{
    for (const QString& text : menuEntries) {
        menu->addAction(text);
    }
}

QStringList rowTexts(QStandardItem* parent)
{
    QStringList texts;
    for (int r = 0; r < parent->rowCount(); ++r) {
        texts << parent->child(r)->text();
    }
    return texts;
}

QStringList rowTexts(QStandardItemModel* model) { return rowTexts(model->invisibleRootItem()); }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList childCaptions(const mvc::core::ModelItem* item)
{
    QStringList texts;
    for (auto child : item->childItems()) {
        texts << child->caption();
    }
    return texts;
}

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication refers to argc and argv for as long as it lives, so both must outlast this
        // method.
        static int argc = 1;
        static char name[] = "mvc_tests";
        static char* argv[] = {name, nullptr};
        QCoreApplication::setOrganizationName(QStringLiteral("TAFO-test"));
        QCoreApplication::setApplicationName(QStringLiteral("mvc_tests"));
        m_app.reset(new QApplication(argc, argv));
    }
    // Deletes the application after the last test instead of leaving it to static destruction.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// googletest takes ownership of the environment, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

} // namespace testsupport
