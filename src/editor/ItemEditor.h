/*
 * Declares an item with nine component properties that QML can set, plus helpers that split a
 * colour into channels. A property pairs a weak pointer with a getter, a setter and a change
 * signal. Nothing here instantiates the components; the class just hands them out to whoever
 * builds the delegates. The engine node comes later, through the overridden setup().
 */
#pragma once

#include "bridge/EngineNodeItem.h"

#include <QColor>
#include <QPointer>
#include <QQmlComponent>

// The native base of the item editor panel. It owns an engine node, so the panel and the delegates created
// in it at run time are drawn below it, and it holds the components the panel makes its delegates from:
// a game replaces one of them to give a value type a look of its own.
class ItemEditor : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(QQmlComponent *contentDelegate READ contentDelegate WRITE setContentDelegate NOTIFY contentDelegateChanged)
    Q_PROPERTY(QQmlComponent *groupDelegate READ groupDelegate WRITE setGroupDelegate NOTIFY groupDelegateChanged)
    Q_PROPERTY(QQmlComponent *boolDelegate READ boolDelegate WRITE setBoolDelegate NOTIFY boolDelegateChanged)
    Q_PROPERTY(QQmlComponent *numberDelegate READ numberDelegate WRITE setNumberDelegate NOTIFY numberDelegateChanged)
    Q_PROPERTY(QQmlComponent *stringDelegate READ stringDelegate WRITE setStringDelegate NOTIFY stringDelegateChanged)
    Q_PROPERTY(QQmlComponent *pointDelegate READ pointDelegate WRITE setPointDelegate NOTIFY pointDelegateChanged)
    Q_PROPERTY(QQmlComponent *colorDelegate READ colorDelegate WRITE setColorDelegate NOTIFY colorDelegateChanged)
    Q_PROPERTY(QQmlComponent *textureDelegate READ textureDelegate WRITE setTextureDelegate NOTIFY textureDelegateChanged)
    Q_PROPERTY(QQmlComponent *arrayDelegate READ arrayDelegate WRITE setArrayDelegate NOTIFY arrayDelegateChanged)

public:
    // Passes the parent on and nothing more; no delegate is set yet, so the getters return null at
    // first.
    explicit ItemEditor(QQuickItem *parent = nullptr);

    // Null while no component is set and also after the component was destroyed, so callers have
    // to check before creating an object from it. The same holds for the other getters.
    QQmlComponent *contentDelegate() const { return m_contentDelegate; }
    QQmlComponent *groupDelegate() const { return m_groupDelegate; }
    QQmlComponent *boolDelegate() const { return m_boolDelegate; }
    QQmlComponent *numberDelegate() const { return m_numberDelegate; }
    QQmlComponent *stringDelegate() const { return m_stringDelegate; }
    QQmlComponent *pointDelegate() const { return m_pointDelegate; }
    QQmlComponent *colorDelegate() const { return m_colorDelegate; }
    QQmlComponent *textureDelegate() const { return m_textureDelegate; }
    QQmlComponent *arrayDelegate() const { return m_arrayDelegate; }

    // The setters take no ownership: whoever made the component has to keep it alive while
    // delegates are made from it. Null is accepted and clears the slot.
    void setContentDelegate(QQmlComponent *component);
    void setGroupDelegate(QQmlComponent *component);
    void setBoolDelegate(QQmlComponent *component);
    void setNumberDelegate(QQmlComponent *component);
    void setStringDelegate(QQmlComponent *component);
    void setPointDelegate(QQmlComponent *component);
    void setColorDelegate(QQmlComponent *component);
    void setTextureDelegate(QQmlComponent *component);
    void setArrayDelegate(QQmlComponent *component);

    // A colour's channels in 0..1, for delegates that edit them one by one.
    Q_INVOKABLE qreal readColorPropertyWithRed(const QColor &color) const { return color.redF(); }
    // QColor converts a colour held in another model, such as HSV, to RGB first. A green of 128
    // out of 255 reads as about 0.502.
    Q_INVOKABLE qreal readColorPropertyWithGreen(const QColor &color) const { return color.greenF(); }
    Q_INVOKABLE qreal readColorPropertyWithBlue(const QColor &color) const { return color.blueF(); }
    // 0 is fully transparent and 1 is opaque.
    Q_INVOKABLE qreal readColorPropertyWithAlpha(const QColor &color) const { return color.alphaF(); }

Q_SIGNALS:
    // Emitted by the setter when the stored component differs. A component being destroyed empties
    // its slot without this signal.
    void contentDelegateChanged();
    void groupDelegateChanged();
    void boolDelegateChanged();
    void numberDelegateChanged();
    void stringDelegateChanged();
    void pointDelegateChanged();
    void colorDelegateChanged();
    void textureDelegateChanged();
    void arrayDelegateChanged();

protected Q_SLOTS:
    // Creates the engine node, and warns when it is missing or has no parent afterwards.
    void setup() override;

private:
    // Weak pointers, since the components belong to others: they turn null on destruction instead
    // of dangling.
    QPointer<QQmlComponent> m_contentDelegate;
    QPointer<QQmlComponent> m_groupDelegate;
    QPointer<QQmlComponent> m_boolDelegate;
    QPointer<QQmlComponent> m_numberDelegate;
    QPointer<QQmlComponent> m_stringDelegate;
    QPointer<QQmlComponent> m_pointDelegate;
    QPointer<QQmlComponent> m_colorDelegate;
    QPointer<QQmlComponent> m_textureDelegate;
    QPointer<QQmlComponent> m_arrayDelegate;
};
