/*
 * Keeps the editor's delegate components and creates its engine node. The delegate setters share
 * one helper that stores the component and reports a change, and the setter emits its signal on
 * that result alone, so assigning the same component again does not trigger bindings. The node is
 * created in setup(), not in the constructor.
 */
#include "ItemEditor.h"

#include <QtDebug>

namespace {

// Stores `component` in `slot` and tells whether it changed.
bool assign(QPointer<QQmlComponent> &slot, QQmlComponent *component)
{
    // A destroyed component makes the slot read as null, so assigning null after that counts as no
    // change.
    if (slot == component)
        return false;
    // Stored before the caller emits, so handlers of the signal already read the new component.
    slot = component;
    return true;
}

} // namespace

ItemEditor::ItemEditor(QQuickItem *parent)
    : EngineNodeItem(parent)
{
}

// Checks the result after creating the node: a missing node or one without a parent gives a
// warning, and the item carries on.
void ItemEditor::setup()
{
    createBaseNodeAndAddToParent();
    if (!getEngineNode() || !getEngineNode()->parent()) {
        qWarning("ItemEditor: The node of this item was not available. The function createBaseNodeAndAddToParent() "
                 "may not be called before.");
    }
}

void ItemEditor::setContentDelegate(QQmlComponent *component)
{
    if (assign(m_contentDelegate, component))
        emit contentDelegateChanged();
}

void ItemEditor::setGroupDelegate(QQmlComponent *component)
{
    if (assign(m_groupDelegate, component))
        emit groupDelegateChanged();
}

void ItemEditor::setBoolDelegate(QQmlComponent *component)
{
    if (assign(m_boolDelegate, component))
        emit boolDelegateChanged();
}

void ItemEditor::setNumberDelegate(QQmlComponent *component)
{
    if (assign(m_numberDelegate, component))
        emit numberDelegateChanged();
}

void ItemEditor::setStringDelegate(QQmlComponent *component)
{
    if (assign(m_stringDelegate, component))
        emit stringDelegateChanged();
}

void ItemEditor::setPointDelegate(QQmlComponent *component)
{
    if (assign(m_pointDelegate, component))
        emit pointDelegateChanged();
}

void ItemEditor::setColorDelegate(QQmlComponent *component)
{
    if (assign(m_colorDelegate, component))
        emit colorDelegateChanged();
}

void ItemEditor::setTextureDelegate(QQmlComponent *component)
{
    if (assign(m_textureDelegate, component))
        emit textureDelegateChanged();
}

void ItemEditor::setArrayDelegate(QQmlComponent *component)
{
    if (assign(m_arrayDelegate, component))
        emit arrayDelegateChanged();
}
