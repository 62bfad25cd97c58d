#pragma once

#include "json/jsonlists.h"
#include "json/jsonreaders.h"
#include "zenkot/syndatabase.h"

#include <QFlags>

namespace Quor::Ferlo::Zenkot {

// A payload of a set of single-bit members of E, written as the array of the
// keys of its bits, lowest first ({"value": []} when empty). An absent or null
// "value" reads as nothing, silently; a key that E lacks is reported and adds
// no bits; reading adds to what the set holds.
template<typename E>
class FlagsData : public XSynDataBase<FlagsData<E>>
{
public:
    FlagsData() = default;
    explicit FlagsData(QFlags<E> value) : value(value) {}

    void fill(const QJsonObject &object) override
    {
        if (!hasJsonValue(object, "value"))
            return;
        readJsonFlags(value, object, "value");
    }

    QJsonObject save() const override
    {
        QJsonObject object;
        writeJsonFlags(value, object, "value", true);
        return object;
    }

    QFlags<E> value;
};

} // namespace Quor::Ferlo::Zenkot
