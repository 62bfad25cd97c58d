#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// A cursor over a DOM document with a stack of the elements still open, and
// the small value objects ("intruders") that write one piece of XML at the
// cursor. Names are qualified strings ("t:Mailbox"); the DOM is built without
// namespace support, so prefixes are bound by xmlns: attributes on the root.
namespace Quor::Ferlo::XML {

using AttributeList = QList<QPair<QString, QString>>;

class Intruder;

class Builder
{
public:
    // Neither pointer is owned. The cursor variable is reassigned as elements
    // open and close; after the last end it holds what it held at the start.
    Builder(QDomDocument *document, QDomElement *cursor);
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    Builder &begin(const QString &name);
    Builder &beginText(const QString &name, const QString &text);
    Builder &setAttributes(const AttributeList &attributes);
    Builder &insert(const Intruder &intruder);
    // Unbalanced ends are ignored: the cursor stays where it is.
    Builder &end();
    Builder &currentElement(QDomElement &out);
    Builder &elements(const QString &name, const QList<AttributeList> &lists);
    Builder &textElements(const QString &name, const QStringList &texts);

private:
    void appendToParent(const QDomElement &element);

    QDomDocument *m_document;
    QDomElement *m_cursor;
    QVector<QDomElement> m_stack;
};

// Writes zero or more complete elements at the builder's position and leaves
// the current element as it found it. Empty or invalid data writes nothing.
class Intruder
{
public:
    virtual Builder &intrude(Builder &builder) const = 0;
    virtual ~Intruder() = default;
};

template<typename T>
class IntruderList : public Intruder
{
public:
    IntruderList() = default;
    IntruderList(const QList<T> &list) : items(list) {}

    Builder &intrude(Builder &builder) const override
    {
        for (const T &item : items)
            builder.insert(item);
        return builder;
    }

    bool isEmpty() const { return items.isEmpty(); }

    QList<T> items;
};

} // namespace Quor::Ferlo::XML
