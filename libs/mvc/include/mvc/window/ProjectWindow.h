#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

namespace mvc {
namespace window {

class ProjectWindowItem;

// A window of a project, saved with the project through its window item.
class ProjectWindow : public QMainWindow {
public:
    ProjectWindow(ProjectWindowItem* item, QWidget* parent);
    ~ProjectWindow() override;

    ProjectWindowItem* windowItem() const;
    std::string windowId() const;
    void setWindowId(const std::string& id);
    std::string generateWindowId(int number) const;

    virtual std::string windowTypeName() const = 0;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace window
} // namespace mvc
