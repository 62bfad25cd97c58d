#pragma once

#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QString>

namespace Quor::Ferlo::Zenkot {

// The address of one function unit: the owning entity's id, the function's
// class id, an optional tag (the key of an entry of a keyed unit) and, for
// requests only, the ids of the entity's owners, nearest first. A copy shares
// the path entries with its original.
class Address : public JsonItem, public JsonObject<Address>
{
public:
    Address() = default;
    Address(qint32 id, qint32 classId) : id(id), classId(classId) {}

    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
    void writeJson(JsonTextWriter &writer) const override;

    // "path" is written only when set; only request builders set it.
    bool withPath = false;
    qint32 id = 0;
    qint32 classId = 0;
    QString tag;
    JsonValueList<qint32> path;
};

// "id:Class/Function[/tag]" — the key of the address's class with "_" made "/".
QString addressKey(const Address &address);
// Parses an address key into its parts; on failure the out-parameters are
// written only as far as parsing got (id before the class, class before the tag).
bool parseAddressKey(const QString &text, qint32 &id, qint32 &classId, QString &tag);

} // namespace Quor::Ferlo::Zenkot
