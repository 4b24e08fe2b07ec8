#pragma once

#include <QObject>

class PostSolutionInfo;
class QDomNode;
class QXmlStreamWriter;
class UmboMainWindowI;

// An item of the host's project tree that is saved in the project file. The
// root item knows the main window and the post-processing results; the
// other items reach them through their parents.
class ProjectDataItem : public QObject {
    Q_OBJECT

public:
    explicit ProjectDataItem(ProjectDataItem* parent);
    ProjectDataItem(UmboMainWindowI* mainWindow, PostSolutionInfo* postSolutionInfo);
    ~ProjectDataItem() override;

    ProjectDataItem* parentItem() const;
    UmboMainWindowI* umboMainWindow() const;
    PostSolutionInfo* postSolutionInfo() const;

    // Reads the item from its element of the project file.
    void loadFromProjectMainFile(const QDomNode& node);
    // Writes the item on its element, opened on the writer by the caller.
    void saveToProjectMainFile(QXmlStreamWriter& writer);

protected:
    virtual void doLoadFromProjectMainFile(const QDomNode& node);
    virtual void doSaveToProjectMainFile(QXmlStreamWriter& writer);

private:
    ProjectDataItem* m_parentItem = nullptr;
    UmboMainWindowI* m_mainWindow = nullptr;
    PostSolutionInfo* m_postSolutionInfo = nullptr;
};
