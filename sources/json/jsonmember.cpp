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

struct ArrayStorage
{
    using Member = Storage QJsonArray::*;
    friend Member storageMember(ArrayStorage);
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
template struct StorageAccess<ArrayStorage, &QJsonArray::a>;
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

namespace {

// A shape word: the member count in the low 4 bits, then 5 bits per member
// for its slot.
constexpr int shapeCountBits = 4;
constexpr int shapeSlotBits = 5;
constexpr qsizetype shapeMaxMembers = (64 - shapeCountBits) / shapeSlotBits;
constexpr qsizetype shapeMaxKeys = qsizetype(1) << shapeSlotBits;

// Whether element holds a key that Qt's parser stores: ASCII bytes.
inline const QtCbor::ByteData *asciiKey(const QtCbor::Element &element, const char *data)
{
    if (element.type != QCborValue::String || !(element.flags & QtCbor::Element::HasByteData)
        || !(element.flags & QtCbor::Element::StringIsAscii))
        return nullptr;
    return reinterpret_cast<const QtCbor::ByteData *>(data + element.value);
}

inline void setMemberValue(QJsonValue &value, const QJsonObject &object, const QCborContainerPrivate &container,
                           qsizetype i)
{
    // A tag never comes from JSON; Qt's own reading handles one.
    if (container.elements.at(i + 1).type == QCborValue::Tag)
        value = (object.constBegin() + int(i / 2)).value();
    else
        setElementValue(value, container, i + 1); // undefined before: holds nothing
}

// The members of an object whose keys are those of shape, the slots of its
// keys; false, with values undefined again, when its keys differ.
bool membersOfShape(const QJsonObject &object, const QCborContainerPrivate &container, quint64 shape,
                    const QLatin1String *keys, qsizetype count, QJsonValue *values)
{
    const qsizetype members = container.elements.size() / 2;
    if (qsizetype(shape & ((1u << shapeCountBits) - 1)) != members || container.elements.size() % 2)
        return false;
    const QtCbor::Element *elements = container.elements.constData();
    const char *data = container.data.constData();
    quint64 places = shape >> shapeCountBits;
    for (qsizetype m = 0; m < members; ++m, places >>= shapeSlotBits) {
        const QtCbor::ByteData *bytes = asciiKey(elements[2 * m], data);
        const qsizetype slot = qsizetype(places & (shapeMaxKeys - 1));
        const QLatin1String key = slot < count ? keys[slot] : QLatin1String();
        if (slot >= count || !bytes || bytes->len != key.size() || !sameAscii(bytes->byte(), key)) {
            // Rare: a member of another name; the ones set are undone.
            places = shape >> shapeCountBits;
            for (qsizetype set = 0; set < m; ++set, places >>= shapeSlotBits)
                values[places & (shapeMaxKeys - 1)] = QJsonValue(QJsonValue::Undefined);
            return false;
        }
        setMemberValue(values[slot], object, container, 2 * m);
    }
    return true;
}

} // namespace

JsonMemberValues::JsonMemberValues(qsizetype count)
    : m_count(count)
    , m_values(count <= inlineCount ? reinterpret_cast<QJsonValue *>(m_inline)
                                    : static_cast<QJsonValue *>(::operator new(size_t(count) * sizeof(QJsonValue))))
{
    // All bytes zero is a value without storage (the number 0), which
    // jsonMembersInOrder makes undefined in place.
    std::memset(static_cast<void *>(m_values), 0, size_t(count) * sizeof(QJsonValue));
}

JsonMemberValues::~JsonMemberValues()
{
    // A value found shares the object's storage, which the object still
    // holds: dropping that reference frees nothing, so it is dropped here
    // rather than by a call to Qt's destructor per value. Should it be the
    // last after all, Qt's destructor drops it.
    for (qsizetype i = 0; i < m_count; ++i) {
        if (holdsNothing(m_values[i]))
            continue;
        auto *storage = reinterpret_cast<QCborContainerPrivate *>((m_values[i].*storageMember(ValueStorage())).data());
        if (!storage->ref.deref()) {
            storage->ref.ref();
            m_values[i].~QJsonValue();
        }
    }
    if (m_count > inlineCount)
        ::operator delete(static_cast<void *>(m_values));
}

bool jsonMembersInOrder(const QJsonObject &object, const QLatin1String *keys, qsizetype count, QJsonValue *values,
                        JsonMemberShape *shape)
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
    const quint64 known = shape ? shape->load() : 0;
    if (known && membersOfShape(object, *container, known, keys, count, values))
        return true;
    const qsizetype size = container->elements.size();
    const QtCbor::Element *elements = container->elements.constData();
    const char *data = container->data.constData();
    const char *previous = nullptr;
    qsizetype previousSize = 0;
    qsizetype k = 0;
    // The shape of this object, while every key is one of keys.
    bool shaped = shape && count <= shapeMaxKeys && size / 2 <= shapeMaxMembers && size % 2 == 0;
    quint64 learnt = quint64(size / 2);
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const QtCbor::ByteData *bytes = asciiKey(elements[i], data);
        if (!bytes)
            return false;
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
            setMemberValue(values[k], object, *container, i);
            // Only a shape that fits the word is learnt: past its last
            // member the shift would leave the word.
            if (shaped)
                learnt |= quint64(k) << (shapeCountBits + shapeSlotBits * (i / 2));
            ++k;
        } else {
            shaped = false;
        }
    }
    if (shaped && size > 0 && learnt != known)
        shape->store(learnt);
    return true;
}

JsonItemKind jsonArrayItem(const QJsonArray &array, qsizetype i, QJsonObject &object)
{
    const QCborContainerPrivate *container = (array.*storageMember(ArrayStorage())).data();
    if (!container || i < 0 || i >= container->elements.size())
        return JsonItemKind::Other;
    const QtCbor::Element &element = container->elements.at(i);
    if (element.type == QCborValue::Null)
        return JsonItemKind::Null;
    if (element.type != QCborValue::Map)
        return JsonItemKind::Other;
    QCborContainerPrivate *next = (element.flags & QtCbor::Element::IsContainer) ? element.container : nullptr;
    auto **slot = reinterpret_cast<QCborContainerPrivate **>(&(object.*storageMember(ObjectStorage())));
    if (*slot == next)
        return JsonItemKind::Object;
    if (next)
        next->ref.ref();
    // The storage object held goes with a QJsonObject of its own, whose
    // destructor (Qt's) frees it when this was the last reference.
    QJsonObject previous;
    *reinterpret_cast<QCborContainerPrivate **>(&(previous.*storageMember(ObjectStorage()))) = *slot;
    *slot = next;
    return JsonItemKind::Object;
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

bool storedNumber(const QJsonValue &value, double &number)
{
    const qint64 n = value.*storageMember(ValueIndex());
    switch (value.*storageMember(ValueType())) {
    case QCborValue::Integer:
        number = double(n);
        return true;
    case QCborValue::Double:
        std::memcpy(&number, &n, sizeof number);
        return true;
    default:
        return false;
    }
}

} // namespace detail

} // namespace Quor::Ferlo
