/*
 * Loads the four grid plugins as shared libraries and checks what a host sees of them: metadata,
 * casts to the interface, caption, file filters and the grid types they handle. The first test
 * runs the same checks over a table with one row per library, taking the exporter or importer
 * branch by the interface id. The second compares the grid type numbers of exporters and
 * importers.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "GridExporterI.h"
#include "GridImporterI.h"
#include "GridioTestSupport.h"

namespace {

struct Expected {
    const char* library;
    const char* className;
    const char* iid;
    const char* caption;
    const char* filter;
};

const Expected plugins[] = {
    {"hecrasgridsaver", "HecRasGridSaver", "org.umbo.GUI.Plugin.GridExporterInterface", "HEC-RAS",
     "HEC-RAS text files (*.dat)"},
    {"landxmlgridsaver", "LandXmlGridSaver", "org.umbo.GUI.Plugin.GridExporterInterface", "LandXml file",
     "LandXml files (*.xml)"},
    {"structuredgridvtkreader", "StructuredGridVtkReader", "org.umbo.GUI.Plugin.GridImporterInterface", "VTK file",
     "VTK files (*.vtk)"},
    {"unstructuredgridvtkreader", "UnstructuredGridVtkReader", "org.umbo.GUI.Plugin.GridImporterInterface", "VTK file",
     "VTK files (*.vtk)"},
};

} // namespace

TEST(PluginFrameTest, EachLibraryIsAHostPluginOfItsInterface)
{
    for (const Expected& e : plugins) {
        SCOPED_TRACE(e.library);
        QPluginLoader loader;
        ensureApp();
        loader.setFileName(QString(KELPA_BINARY_DIR "/lib/lib%1.so").arg(e.library));
        // The metadata is read from the library file without creating the plugin object, so the id
        // and class name are checked before instance() loads it.
        const QJsonObject meta = loader.metaData();
        EXPECT_EQ(e.iid, meta.value("IID").toString());
        EXPECT_EQ(e.className, meta.value("className").toString());
        EXPECT_TRUE(meta.value("MetaData").toObject().isEmpty());

        QObject* object = loader.instance();
        ASSERT_NE(nullptr, object) << loader.errorString().toStdString();
        // One loader hands out a single root object, however often it is asked.
        EXPECT_EQ(object, loader.instance());
        EXPECT_EQ(object, object->qt_metacast(e.className));
        const bool exporter = QString(e.iid).contains("Exporter");
        // The two interfaces are unrelated types, so each branch casts to void* to give the
        // conditional one common type.
        void* sub = exporter ? static_cast<void*>(qobject_cast<GridExporterI*>(object))
                             : static_cast<void*>(qobject_cast<GridImporterI*>(object));
        ASSERT_NE(nullptr, sub);
        // The interface is a base of its own beside QObject, so its address differs from the
        // object's. qt_metacast() must therefore return the adjusted pointer, both for the
        // interface id and for the plain class name, and null for an unknown name.
        EXPECT_NE(static_cast<void*>(object), sub);
        EXPECT_EQ(sub, object->qt_metacast(e.iid));
        EXPECT_EQ(sub, object->qt_metacast(exporter ? "GridExporterI" : "GridImporterI"));
        EXPECT_EQ(nullptr, object->qt_metacast("SomethingElse"));

        if (exporter) {
            auto* plugin = qobject_cast<GridExporterI*>(object);
            EXPECT_EQ(e.caption, plugin->caption());
            EXPECT_EQ(QStringList() << e.filter, plugin->fileFilters());
        } else {
            auto* plugin = qobject_cast<GridImporterI*>(object);
            EXPECT_EQ(e.caption, plugin->caption());
            EXPECT_EQ(QStringList() << e.filter, plugin->fileFilters());
        }
    }
}

TEST(PluginFrameTest, GridTypes)
{
    QPluginLoader hecras;
    QPluginLoader landxml;
    QPluginLoader structured;
    QPluginLoader unstructured;
    auto* h = loadPlugin<GridExporterI>("hecrasgridsaver", &hecras);
    auto* l = loadPlugin<GridExporterI>("landxmlgridsaver", &landxml);
    ASSERT_TRUE(h && l);
    // Indexed by grid type number: the first exporter takes only 3, the second 4 and 5, which are
    // also the types the two importers report below.
    const bool hecrasTypes[] = {false, false, false, true, false, false};
    const bool landxmlTypes[] = {false, false, false, false, true, true};
    for (int type = 0; type < 6; ++type) {
        EXPECT_EQ(hecrasTypes[type], h->isGridTypeSupported(type)) << type;
        EXPECT_EQ(landxmlTypes[type], l->isGridTypeSupported(type)) << type;
    }
    EXPECT_EQ(4, loadPlugin<GridImporterI>("structuredgridvtkreader", &structured)->gridType());
    EXPECT_EQ(5, loadPlugin<GridImporterI>("unstructuredgridvtkreader", &unstructured)->gridType());
}
