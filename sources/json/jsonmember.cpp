#include "json/jsonmember.h"
#include "json/jsonstorage_p.h"

#include <QtCore/private/qcborvalue_p.h>

#include <new>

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

// The value of one element as QJsonValue keeps it (what QJsonObject::value
// hands out), made in place without taking a reference: copying it out takes
// the one reference the caller's value needs, where Qt's own lookup takes
// and drops two more on the way. Never destroyed, as it owns nothing.
class BorrowedValue
{
public:
    BorrowedValue(const QCborContainerPrivate &container, qsizetype index)
    {
        QJsonValue *value = new (m_storage) QJsonValue();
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
        *reinterpret_cast<const QCborContainerPrivate **>(&(value->*storageMember(ValueStorage()))) = shared;
        value->*storageMember(ValueIndex()) = n;
        value->*storageMember(ValueType()) = element.type;
    }
    BorrowedValue(const BorrowedValue &) = delete;
    BorrowedValue &operator=(const BorrowedValue &) = delete;

    const QJsonValue &value() const { return *std::launder(reinterpret_cast<const QJsonValue *>(m_storage)); }

private:
    alignas(QJsonValue) unsigned char m_storage[sizeof(QJsonValue)];
};

inline bool keyEquals(const QCborContainerPrivate &container, const QtCbor::Element &element, QLatin1String key)
{
    if (element.type != QCborValue::String)
        return false;
    const QtCbor::ByteData *bytes = container.byteData(element);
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
    if (element.flags & QtCbor::Element::StringIsAscii) {
        // Keys are short and mostly differ in length or first letter.
        if (bytes->len != key.size())
            return false;
        const char *stored = bytes->byte();
        for (qsizetype i = 0; i < key.size(); ++i) {
            if (stored[i] != key.data()[i])
                return false;
        }
        return true;
    }
    // UTF-8 text (kept so by CBOR, never by the JSON parser).
    return QString::fromUtf8(bytes->byte(), bytes->len) == key;
}

} // namespace

QJsonValue jsonMember(const QJsonObject &object, QLatin1String key)
{
    const QCborContainerPrivate *container = (object.*storageMember(ObjectStorage())).data();
    if (!container)
        return QJsonValue(QJsonValue::Undefined);
    const qsizetype count = container->elements.size();
    if (count > 2 * linearMembers)
        return object.value(key);
    for (qsizetype i = 0; i + 1 < count; i += 2) {
        if (!keyEquals(*container, container->elements.at(i), key))
            continue;
        // A tag never comes from JSON; Qt's own reading handles one.
        if (container->elements.at(i + 1).type == QCborValue::Tag)
            return (object.constBegin() + int(i / 2)).value();
        return BorrowedValue(*container, i + 1).value();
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
