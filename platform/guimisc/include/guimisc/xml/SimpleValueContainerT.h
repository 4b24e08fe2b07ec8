/*
 * Implements load, save and copy once for values that fit one attribute, leaving the text form to
 * derived classes. Both load and save build the attribute name from the current prefix; load
 * passes the text to fromText, save gets it from toText. The default is held apart from the value,
 * so changing it has no effect until a load falls back on it.
 */
#pragma once

#include "XmlAttributeContainer.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace guimisc {
namespace xml {

// One value stored in one attribute. A missing or unreadable attribute loads
// as the default value.
template <typename V>
class SimpleValueContainerT : public XmlAttributeContainer {
public:
    // Value-initialisation makes a number start at 0 and a bool at false.
    explicit SimpleValueContainerT(const QString& name)
        : XmlAttributeContainer(), m_name(name), m_value(), m_defaultValue()
    {}
    SimpleValueContainerT(const QString& name, const V& defaultValue)
        : XmlAttributeContainer(), m_name(name), m_value(defaultValue), m_defaultValue(defaultValue)
    {}
    SimpleValueContainerT(const SimpleValueContainerT& c) = default;
    ~SimpleValueContainerT() override {}

    // Copies the value only; the attribute name stays.
    SimpleValueContainerT& operator=(const SimpleValueContainerT& c)
    {
        m_value = c.m_value;
        return *this;
    }
    XmlAttributeContainer& operator=(const XmlAttributeContainer& c) override
    {
        copyValue(c);
        return *this;
    }
    SimpleValueContainerT& operator=(const V& v)
    {
        m_value = v;
        return *this;
    }
    operator const V&() const { return m_value; }

    const QString& name() const { return m_name; }
    const V& value() const { return m_value; }
    V& value() { return m_value; }
    void setValue(const V& v) { m_value = v; }
    const V& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const V& v) { m_defaultValue = v; }

    void load(const QDomElement& node) override
    {
        QString n = attName(m_name);
        // Parsed into a local, so a failed fromText cannot leave m_value half changed.
        V v;
        if (node.hasAttribute(n) && fromText(node.attribute(n), &v)) {
            m_value = v;
        } else {
            m_value = m_defaultValue;
        }
    }
    void save(QXmlStreamWriter* writer) const override { writer->writeAttribute(attName(m_name), toText(m_value)); }
    void copyValue(const XmlAttributeContainer& c) override
    {
        // The cast checks the template type, not the exact class: an EnumContainerT accepts an
        // IntContainer, while another V throws std::bad_cast.
        m_value = dynamic_cast<const SimpleValueContainerT<V>&>(c).m_value;
    }

protected:
    virtual QString toText(const V& v) const = 0;
    virtual bool fromText(const QString& text, V* v) const = 0;

private:
    QString m_name;
    V m_value;
    V m_defaultValue;
};

} // namespace xml
} // namespace guimisc
