/*
 * Builds a DOM tree by moving the caller's cursor: begin saves the cursor on a stack and steps
 * into a new element, end steps back out. QDomElement is a handle to a shared node, so changes
 * made through the cursor show up in the document. beginText leaves its element open as well, so
 * it needs its own end.
 */
#include "ews/xmlbuilder.h"

namespace Quor::Ferlo::XML {

Builder::Builder(QDomDocument *document, QDomElement *cursor) : m_document(document), m_cursor(cursor) {}

Builder &Builder::begin(const QString &name)
{
    // Must come before appendToParent, which takes the top of the stack as the parent.
    m_stack.append(*m_cursor);
    const QDomElement element = m_document->createElement(name);
    *m_cursor = element;
    appendToParent(element);
    return *this;
}

Builder &Builder::beginText(const QString &name, const QString &text)
{
    begin(name);
    m_cursor->appendChild(m_document->createTextNode(text));
    return *this;
}

Builder &Builder::setAttributes(const AttributeList &attributes)
{
    for (const auto &attribute : attributes)
        m_cursor->setAttribute(attribute.first, attribute.second);
    return *this;
}

Builder &Builder::insert(const Intruder &intruder)
{
    return intruder.intrude(*this);
}

Builder &Builder::end()
{
    if (!m_stack.isEmpty())
        *m_cursor = m_stack.takeLast();
    return *this;
}

Builder &Builder::currentElement(QDomElement &out)
{
    out = *m_cursor;
    return *this;
}

Builder &Builder::elements(const QString &name, const QList<AttributeList> &lists)
{
    for (const AttributeList &list : lists)
        begin(name).setAttributes(list).end();
    return *this;
}

Builder &Builder::textElements(const QString &name, const QStringList &texts)
{
    for (const QString &text : texts)
        beginText(name, text).end();
    return *this;
}

void Builder::appendToParent(const QDomElement &element)
{
    QDomElement parent = m_stack.last();
    // A null cursor at the start means no element is open yet, so the new one becomes the
    // document's root.
    if (parent.isNull())
        m_document->appendChild(element);
    else
        parent.appendChild(element);
}

} // namespace Quor::Ferlo::XML
