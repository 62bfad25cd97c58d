#include "json/jsonmember.h"
#include "json/jsonmembers.h"
#include "json/jsonstorage_p.h"

#include <QtCore/private/qcborvalue_p.h>

#include <atomic>
#include <cstring>

namespace Quor::Ferlo {

namespace {

// Past this many members a binary search over the sorted keys wins.
constexpr qsizetype linearMembers = 16;

// The storage of QJsonObject and QJsonValue: an object's keys and values
// alternate in the elements of one CBOR container; a value refers to its
// element by index (an object's or array's value is the container itself).
// Taken through explicit instantiations, which the language exempts from
// access checks, so that reading costs no reference count traffic.
using Storage = QExplicitlySharedDataPointer<QCborContainerPrivate>;

struct ObjectStorage
{
    using Member = Storage QJsonObject::*;
    friend Member storageMember(ObjectStorage);
};

struct ValueStorage
{
    using Member = Storage QJsonValue::*;
    friend Member storageMember(ValueStorage);
};

struct ValueIndex
{
    using Member = qint64 QJsonValue::*;
    friend Member storageMember(ValueIndex);
};

struct ValueType
{
    using Member = QCborValue::Type QJsonValue::*;
    friend Member storageMember(ValueType);
};

template<typename Tag, typename Tag::Member member>
struct StorageAccess
{
    friend typename Tag::Member storageMember(Tag) { return member; }
};

template struct StorageAccess<ObjectStorage, &QJsonObject::o>;
template struct StorageAccess<ValueStorage, &QJsonValue::d>;
template struct StorageAccess<ValueIndex, &QJsonValue::n>;
template struct StorageAccess<ValueType, &QJsonValue::t>;

static_assert(sizeof(Storage) == sizeof(QCborContainerPrivate *), "a shared pointer is one pointer");

// The value of one element as QJsonObject::value hands it out (a nested
// object or array refers to its own storage, a text to its element), written
// into value, which holds no storage, with the one reference it needs; Qt's
// own lookup takes and drops two more on the way.
void setElementValue(QJsonValue &value, const QCborContainerPrivate &container, qsizetype index)
{
    const QtCbor::Element &element = container.elements.at(index);
    const QCborContainerPrivate *shared = nullptr;
    qint64 n = element.value;
    if (element.flags & QtCbor::Element::IsContainer) {
        shared = element.container;
        n = -1;
    } else if (element.flags & QtCbor::Element::HasByteData) {
        shared = &container;
        n = index;
    }
    if (shared) {
        shared->ref.ref();
        *reinterpret_cast<const QCborContainerPrivate **>(&(value.*storageMember(ValueStorage()))) = shared;
    }
    value.*storageMember(ValueIndex()) = n;
    value.*storageMember(ValueType()) = element.type;
}

QJsonValue elementValue(const QCborContainerPrivate &container, qsizetype index)
{
    QJsonValue value;
    setElementValue(value, container, index);
    return value;
}

// Whether value holds no storage, so its members can be written in place.
inline bool holdsNothing(const QJsonValue &value)
{
    return !(value.*storageMember(ValueStorage()));
}

// Whether the first and the last sizeof(Word) bytes at a and b are the
// same: the whole key when its size is from one to two words.
template <typename Word>
inline bool sameEnds(const char *a, const char *b, qsizetype size)
{
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + size - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + size - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether size bytes at a and b are the same; keys are short, so a key of
// 4 to 16 bytes is two overlapping word compares.
inline bool sameBytes(const char *a, const char *b, qsizetype size)
{
    if (size >= 8 && size <= 16)
        return sameEnds<quint64>(a, b, size);
    if (size >= 4 && size < 8)
        return sameEnds<quint32>(a, b, size);
    if (size < 4) {
        for (qsizetype i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    return std::memcmp(a, b, size_t(size)) == 0;
}

inline bool sameAscii(const char *stored, QLatin1String key)
{
    return sameBytes(stored, key.data(), key.size());
}

bool keyEqualsSlow(const QtCbor::Element &element, const QtCbor::ByteData *bytes, QLatin1String key)
{
    if (!bytes)
        return key.isEmpty();
    if (element.flags & QtCbor::Element::StringIsUtf16) {
        const QStringView stored = bytes->asStringView();
        if (stored.size() != key.size())
            return false;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            if (stored[i].unicode() != uchar(key.data()[i]))
                return false;
        }
        return true;
    }
    // UTF-8 text (kept so by CBOR, never by the JSON parser).
    return QString::fromUtf8(bytes->byte(), bytes->len) == key;
}

// Byte order of two ASCII keys, a prefix first: the order of the parser's keys.
// Inline and bytewise: keys are short and mostly differ in their first bytes,
// and equal keys are two word compares.
inline int compareAscii(const char *a, qsizetype aSize, QLatin1String b)
{
    const char *bData = b.data();
    const qsizetype bSize = b.size();
    const qsizetype common = qMin(aSize, bSize);
    if (common > 0 && a[0] != bData[0])
        return uchar(a[0]) < uchar(bData[0]) ? -1 : 1;
    if (aSize == bSize && aSize >= 4 && aSize <= 16 && sameBytes(a, bData, aSize))
        return 0;
    for (qsizetype i = 1; i < common; ++i) {
        if (a[i] != bData[i])
            return uchar(a[i]) < uchar(bData[i]) ? -1 : 1;
    }
    return aSize < bSize ? -1 : aSize > bSize ? 1 : 0;
}

std::atomic<bool> onePassReading{true};

} // namespace

void setJsonOnePassReading(bool enabled)
{
    onePassReading.store(enabled, std::memory_order_relaxed);
}

bool jsonOnePassReading()
{
    return onePassReading.load(std::memory_order_relaxed);
}

bool jsonMembersInOrder(const QJsonObject &object, const QLatin1String *keys, qsizetype count, QJsonValue *values)
{
    // Most values hold nothing yet (numbers, a fresh array): those are made
    // undefined in place, without a temporary.
    for (qsizetype k = 0; k < count; ++k) {
        if (holdsNothing(values[k])) {
            values[k].*storageMember(ValueIndex()) = 0;
            values[k].*storageMember(ValueType()) = QCborValue::Undefined;
        } else {
            values[k] = QJsonValue(QJsonValue::Undefined);
        }
    }
    const QCborContainerPrivate *container = (object.*storageMember(ObjectStorage())).data();
    if (!container)
        return true;
    const qsizetype size = container->elements.size();
    const QtCbor::Element *elements = container->elements.constData();
    const char *data = container->data.constData();
    const char *previous = nullptr;
    qsizetype previousSize = 0;
    qsizetype k = 0;
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const QtCbor::Element &element = elements[i];
        if (element.type != QCborValue::String || !(element.flags & QtCbor::Element::HasByteData)
            || !(element.flags & QtCbor::Element::StringIsAscii))
            return false;
        const auto *bytes = reinterpret_cast<const QtCbor::ByteData *>(data + element.value);
        const char *stored = bytes->byte();
        const qsizetype storedSize = bytes->len;
        if (previous && compareAscii(previous, previousSize, QLatin1String(stored, int(storedSize))) >= 0)
            return false;
        previous = stored;
        previousSize = storedSize;
        int order = 1;
        while (k < count && (order = compareAscii(stored, storedSize, keys[k])) > 0)
            ++k;
        if (k < count && order == 0) {
            // A tag never comes from JSON; Qt's own reading handles one.
            if (elements[i + 1].type == QCborValue::Tag)
                values[k] = (object.constBegin() + int(i / 2)).value();
            else
                setElementValue(values[k], *container, i + 1); // undefined above: holds nothing
            ++k;
        }
    }
    return true;
}

QJsonValue jsonMember(const QJsonObject &object, QLatin1String key)
{
    const QCborContainerPrivate *container = (object.*storageMember(ObjectStorage())).data();
    if (!container)
        return QJsonValue(QJsonValue::Undefined);
    const qsizetype count = container->elements.size();
    if (count > 2 * linearMembers)
        return object.value(key);
    const QtCbor::Element *elements = container->elements.constData();
    const char *data = container->data.constData();
    for (qsizetype i = 0; i + 1 < count; i += 2) {
        const QtCbor::Element &element = elements[i];
        if (element.type != QCborValue::String)
            continue;
        const auto *bytes = (element.flags & QtCbor::Element::HasByteData)
                                ? reinterpret_cast<const QtCbor::ByteData *>(data + element.value)
                                : nullptr;
        // Parsed keys are ASCII; they are short and mostly differ in length.
        const bool equal = bytes && (element.flags & QtCbor::Element::StringIsAscii)
                               ? bytes->len == key.size() && sameAscii(bytes->byte(), key)
                               : keyEqualsSlow(element, bytes, key);
        if (!equal)
            continue;
        // A tag never comes from JSON; Qt's own reading handles one.
        if (elements[i + 1].type == QCborValue::Tag)
            return (object.constBegin() + int(i / 2)).value();
        return elementValue(*container, i + 1);
    }
    return QJsonValue(QJsonValue::Undefined);
}

namespace detail {

QLatin1String storedAsciiText(const QJsonValue &value)
{
    if (value.type() != QJsonValue::String)
        return QLatin1String();
    const QCborContainerPrivate *container = (value.*storageMember(ValueStorage())).data();
    const qint64 index = value.*storageMember(ValueIndex());
    if (!container || index < 0 || index >= container->elements.size())
        return QLatin1String();
    const QtCbor::Element &element = container->elements.at(index);
    if (element.type != QCborValue::String || !(element.flags & QtCbor::Element::StringIsAscii))
        return QLatin1String();
    const QtCbor::ByteData *bytes = container->byteData(element);
    return bytes ? bytes->asLatin1() : QLatin1String();
}

} // namespace detail

} // namespace Quor::Ferlo
