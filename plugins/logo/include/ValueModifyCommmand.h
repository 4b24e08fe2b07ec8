#pragma once

#include <QUndoCommand>

// Sets a value (an XML attribute container) to a new one; undo restores the
// value from before. While its apply flag is set, a following command on the
// same target merges into it, so that Apply and OK of one dialog leave one
// undo entry.
template <class V>
class ValueModifyCommmand : public QUndoCommand {
public:
    ValueModifyCommmand(int id, bool apply, const V& newValue, V* target)
        : QUndoCommand(), m_newValue(newValue), m_oldValue(*target), m_target(target), m_id(id), m_apply(apply)
    {}
    ~ValueModifyCommmand() override {}

    void undo() override { m_target->copyValue(m_oldValue); }
    void redo() override { m_target->copyValue(m_newValue); }
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand* other) override
    {
        if (!m_apply) {
            return false;
        }
        auto o = dynamic_cast<const ValueModifyCommmand<V>*>(other);
        if (o == nullptr || o->m_target != m_target) {
            return false;
        }
        m_newValue.copyValue(o->m_newValue);
        m_apply = o->m_apply;
        return true;
    }

private:
    V m_newValue;
    V m_oldValue;
    V* m_target;
    int m_id;
    bool m_apply;
};
