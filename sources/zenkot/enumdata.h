#pragma once

#include "app/enumhelpers.h"
#include "json/jsonreaders.h"
#include "zenkot/protocolenums.h"
#include "zenkot/syndatabase.h"

#include <algorithm>

namespace Quor::Ferlo::Zenkot {

// A payload of one enumeration value, written as its key text without
// keyPrefix: {"value": "10Hz"} for CLTuningSpeed::ts10Hz. E is the nested
// Enum of a gadget (a protocol or project enumeration). A value without a key
// is written as ""; a text that is no key (after the prefix is put back)
// reads as -1 with "unknown key %1 of %2".
template<typename E>
class EnumData : public XSynDataBase<EnumData<E>>
{
public:
    // For reading: the value stays -1 until fill.
    EnumData() : EnumData(enumKeyPrefix<E>()) {}
    explicit EnumData(const QString &keyPrefix) : keyPrefix(keyPrefix), value(E(-1)) {}
    EnumData(E value, const QString &keyPrefix) : keyPrefix(keyPrefix), value(value) {}

    void fill(const QJsonObject &object) override
    {
        const QString text = readJsonValue<QString>(object, "value", true);
        value = enumKeyToValue<E>(keyPrefix + text);
    }

    QJsonObject save() const override
    {
        const QString key = enumValueToKey(value);
        // The prefix is dropped by length: every key of E starts with it.
        const QString text = key.right(std::max(0, int(key.size()) - int(keyPrefix.size())));
        return QJsonObject{{QStringLiteral("value"), QJsonValue(text)}};
    }

    QString keyPrefix;
    E value;
};

// A new payload (count 0) of value; keyPrefix is E's (enumKeyPrefix<E>()).
template<typename E>
EnumData<E> *makeEnumData(E value, const QString &keyPrefix)
{
    return new EnumData<E>(value, keyPrefix);
}

} // namespace Quor::Ferlo::Zenkot
