#pragma once

// Helpers of the attribute tests: creating a record by entity and kind key,
// and comparing a record's description with an expected one.

#include "bam/attributes/attributesfactory.h"
#include "app/enumhelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace AttributesTesting {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;

// The kinds of one entity ("server", "manager", ...).
template<typename K>
Attributes *createByKey(const QString &type, bool *known)
{
    const auto kind = tryEnumKeyToValue<typename K::Enum>(type, known);
    return *known ? createAttributes(kind) : nullptr;
}

// A new record for the entity and kind key; known tells whether the key exists.
inline Attributes *create(const QString &entity, const QString &type, bool *known)
{
    *known = false;
    if (entity == QLatin1String("server"))
        return createByKey<ServerType>(type, known);
    if (entity == QLatin1String("manager"))
        return createByKey<ManagerType>(type, known);
    if (entity == QLatin1String("provider"))
        return createByKey<ProviderType>(type, known);
    if (entity == QLatin1String("enginery"))
        return createByKey<EngineryType>(type, known);
    if (entity == QLatin1String("subginery"))
        return createByKey<SubgineryType>(type, known);
    qFatal("unknown entity %s", qPrintable(entity));
    return nullptr;
}

// The class name of the record without namespaces.
inline QString className(const Attributes &record)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(record).name(), nullptr, nullptr, &status),
                                                     &std::free);
    const QString full = status == 0 ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(record).name());
    return full.section(QStringLiteral("::"), -1);
}

inline QString compactValue(const QJsonValue &value)
{
    QJsonObject wrapper;
    wrapper.insert(QStringLiteral("v"), value);
    return QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
}

// Every key of expected compared with actual; the value "<absent>" asks that
// actual lacks the key (an optional value that was not given).
inline QString subsetMismatch(const QJsonObject &actual, const QJsonObject &expected)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.value() == QJsonValue(QStringLiteral("<absent>"))) {
            if (actual.contains(it.key()))
                return it.key() + QStringLiteral(" present: ") + compactValue(actual.value(it.key()));
            continue;
        }
        if (!actual.contains(it.key()))
            return it.key() + QStringLiteral(" missing");
        if (actual.value(it.key()) != it.value())
            return it.key() + QStringLiteral(": ") + compactValue(actual.value(it.key())) + QStringLiteral(" != ")
                + compactValue(it.value());
    }
    return QString();
}

} // namespace AttributesTesting
