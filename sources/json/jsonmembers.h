#pragma once

#include "json/jsonconverters.h"
#include "json/jsonreport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

#include <atomic>

// Reading a record's members in one pass over its object, where the readers of
// jsonreaders.h look each member up on its own.
namespace Quor::Ferlo {

// The members of keys in one pass over the object: values[i] becomes the
// member of keys[i] (undefined when absent), as jsonMember gives it. keys are
// ASCII, distinct and in ascending byte order. Qt 5.15 keeps every object's
// keys sorted and distinct (the parser keeps the last of a repeated key), so
// both walk side by side. For an object whose keys are not all ASCII and
// strictly ascending it returns false and leaves values in no particular
// state: the caller then looks each key up alone, as jsonMember would.
//
// A reader that passes the same keys again and again may give a shape: the
// keys of the last object read in one pass, which the next object's keys are
// checked against before any walk (the objects of a section mostly have the
// same members). The result is the same with or without it.
class JsonMemberShape;
bool jsonMembersInOrder(const QJsonObject &object, const QLatin1String *keys, qsizetype count, QJsonValue *values,
                        JsonMemberShape *shape = nullptr);

// The slots (positions in keys) of an object's members, in member order, for
// objects of 1 to 12 members whose keys are all among at most 32 keys. Kept in
// one word, so that readers on several threads may share it: each sees a
// whole shape, its own or another's.
class JsonMemberShape
{
public:
    quint64 load() const { return m_bits.load(std::memory_order_relaxed); }
    void store(quint64 bits) { m_bits.store(bits, std::memory_order_relaxed); }

private:
    std::atomic<quint64> m_bits{0};
};

// Room for the members of one object, made without a constructor call per
// value: each is the number 0 until jsonMembersInOrder or an assignment sets
// it. The values found are released when it goes.
class JsonMemberValues
{
public:
    explicit JsonMemberValues(qsizetype count);
    ~JsonMemberValues();
    JsonMemberValues(const JsonMemberValues &) = delete;
    JsonMemberValues &operator=(const JsonMemberValues &) = delete;

    QJsonValue *data() { return m_values; }
    const QJsonValue &operator[](qsizetype i) const { return m_values[i]; }
    QJsonValue &operator[](qsizetype i) { return m_values[i]; }

private:
    static constexpr qsizetype inlineCount = 32;
    qsizetype m_count;
    QJsonValue *m_values;
    alignas(QJsonValue) unsigned char m_inline[inlineCount * sizeof(QJsonValue)];
};

// Whether records read their members in one pass (the default) or by one
// lookup per member, the one pass's fallback; the tests compare the two.
void setJsonOnePassReading(bool enabled);
bool jsonOnePassReading();

// Whether a member found is there with a value other than null.
inline bool hasJsonValue(const QJsonValue &member)
{
    const QJsonValue::Type type = member.type();
    return type != QJsonValue::Undefined && type != QJsonValue::Null;
}

// A member found (undefined when absent) into a plain field, as
// readJsonField(object, field, key, required) does with the member it looks up.
template<typename T>
void readJsonMember(const QJsonValue &member, T &field, bool required)
{
    if (member.isUndefined()) {
        if (!required)
            return;
        JsonReport::notExists();
        field = T();
        return;
    }
    field = fromJsonValue<T>(member);
}

} // namespace Quor::Ferlo
