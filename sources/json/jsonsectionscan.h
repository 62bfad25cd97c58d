#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QVector>

namespace Quor::Ferlo {

// Where the records of a project section's text are, found without building
// its document: a reader parses and fills one item at a time and never holds
// the whole parsed document (which is larger than the text).
//
// A scan finds items only where reading them one by one gives what the whole
// document would: the text is JSON that Qt's parser accepts (checked by a
// stricter grammar: RFC 8259 numbers of at most 30 characters and two
// exponent digits, well-formed UTF-8, no surrogate escapes, no byte order
// mark, at most 512 levels deep), its top level is an object none of whose
// keys holds an escape, and the value of key there (of its last occurrence,
// as Qt keeps the last of repeated keys) is an array. Anything else is left
// to the whole-document reader, which reads or reports it as before.
struct JsonSectionScan
{
    struct Item
    {
        int begin; // offset of the item's first byte
        int end;   // offset just past its last byte
    };

    bool found = false;  // items below are the section's records
    QVector<Item> items; // in text order
};

JsonSectionScan scanJsonSection(const QByteArray &text, QLatin1String key);

// One item of text as Qt parses it; ok false when Qt refuses it, which a
// scan that found the item rules out.
QJsonValue parseJsonSectionItem(const QByteArray &text, const JsonSectionScan::Item &item, bool *ok);

} // namespace Quor::Ferlo
