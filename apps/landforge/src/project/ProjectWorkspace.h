#pragma once

#include "mvc/proj/ProjectWorkspace.h"

#include <QObject>

namespace landforge {

// The workspace folder ".kelpa_workspace" (or the one of the preferences).
class ProjectWorkspace : public mvc::proj::ProjectWorkspace {
    Q_OBJECT

public:
    static const char* const FOLDER_NAME;
    explicit ProjectWorkspace(QObject* parent);
    ~ProjectWorkspace() override;
};

} // namespace landforge
