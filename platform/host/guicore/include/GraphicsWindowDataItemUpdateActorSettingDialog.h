#pragma once

#include "ModifyCommandDialog.h"

#include <QPointer>

#include "GraphicsWindowDataItem.h"

// The property dialog of a graphics data item: the commands of its widget go
// to the item's undo stack and the item's actors follow.
class GraphicsWindowDataItemUpdateActorSettingDialog : public ModifyCommandDialog {
    Q_OBJECT

public:
    GraphicsWindowDataItemUpdateActorSettingDialog(GraphicsWindowDataItem* item, QWidget* parent);
    ~GraphicsWindowDataItemUpdateActorSettingDialog() override;

protected:
    void pushCommand(QUndoCommand* command) override;
    void cancelAppliedCommand() override;

private:
    QPointer<GraphicsWindowDataItem> m_item;
};
