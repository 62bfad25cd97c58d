#pragma once

#include "json/jsonreaders.h"
#include "json/valueshell.h"
#include "zenkot/atomjson.h"
#include "zenkot/syndatabase.h"

#include <QSharedDataPointer>

namespace Quor::Ferlo::Zenkot {

// Reports, at warning level, a payload "data" object without its "value".
void reportValueMissing();

// A payload of a number that may be absent: {"value": n} or {"value": null}.
// Reading a null leaves the value as it was; a missing "value" is only warned
// about ("value is missing"); a mistyped one is reported and reads as 0 (a
// value, not an absent one). Copies share the holder.
template<typename T>
class NValData : public XSynDataBase<NValData<T>>
{
public:
    void fill(const QJsonObject &object) override
    {
        const QString key = QStringLiteral("value");
        if (!object.contains(key)) {
            reportValueMissing();
            return;
        }
        if (object.value(key).isNull())
            return;
        value = new QValueShell<T>(readJsonValue<T>(object, "value", true));
    }

    QJsonObject save() const override
    {
        const QValueShell<T> *shell = value.constData();
        return QJsonObject{{QStringLiteral("value"), shell ? atomToJson(shell->value) : QJsonValue()}};
    }

    // Null when absent.
    QSharedDataPointer<QValueShell<T>> value;
};

} // namespace Quor::Ferlo::Zenkot
