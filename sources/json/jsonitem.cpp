#include "json/jsonitem.h"

#include "json/jsonerror.h"
#include "json/jsontextwriter.h"

namespace Quor::Ferlo {

namespace {
// The spelling of the fill message is what callers and logs have always seen.
const char fillRefused[] = "fiil is not possible";
const char saveRefused[] = "save is not possible";
} // namespace

JsonItem::~JsonItem() = default;

void JsonItem::fill(const QJsonObject &)
{
    throw JsonError(QString::fromLatin1(fillRefused));
}

QJsonObject JsonItem::save() const
{
    throw JsonError(QString::fromLatin1(saveRefused));
}

void JsonItem::writeJson(JsonTextWriter &writer) const
{
    writer.value(save());
}

JsonGeneric::~JsonGeneric() = default;

void JsonGeneric::fill(const QJsonValue &)
{
    throw JsonError(QString::fromLatin1(fillRefused));
}

QJsonValue JsonGeneric::save() const
{
    throw JsonError(QString::fromLatin1(saveRefused));
}

} // namespace Quor::Ferlo
