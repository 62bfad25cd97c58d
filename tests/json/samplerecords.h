#pragma once

// Small records of the tests and the fuzz target, standing in for the project
// and protocol records that use the framework.

#include "json/jsonconverters.h"
#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"
#include "json/jsonreaders.h"
#include "json/valueshell.h"

#include <QColor>
#include <QDateTime>
#include <QFlags>
#include <QObject>
#include <QString>

namespace Sample {

// Single-bit flags with a combined key, which a written set never uses.
class Taste
{
    Q_GADGET
public:
    enum Enum { Sweet = 1, Sour = 2, Bitter = 4, Salty = 8, Umami = 32, SweetAndSour = Sweet | Sour };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// A kind enumeration whose key of value -1 stands for "unknown".
class Kind
{
    Q_GADGET
public:
    enum Enum { Unknown = -1, Plain = 0, Fancy = 1, Spare = 2 };
    Q_ENUM(Enum)
};

// A record read and written in both directions, with a nested record list.
class Dish : public Quor::Ferlo::JsonItem, public Quor::Ferlo::JsonObject<Dish>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    void setSpicy(Quor::Ferlo::QValueShell<bool> *shell) { spicy = shell; }
    void setColour(Quor::Ferlo::QValueShell<QColor> *shell) { colour = shell; }

    QString name;                                      // "name", required
    qint32 id = 0;                                     // "id", required
    quint32 limit = 0;                                 // "limit", optional
    qreal weight = 0.0;                                // "weight", optional
    QDateTime cooked;                                  // "cooked", optional
    Kind::Enum kind = Kind::Plain;                     // "kind", optional
    QFlags<Taste::Enum> tastes;                        // "tastes", optional
    Quor::Ferlo::JsonValueList<qint32> path;           // "path", optional
    Quor::Ferlo::JsonRecordList<Dish> sides;           // "sides", optional
    QSharedDataPointer<Quor::Ferlo::QValueShell<bool>> spicy;    // "spicy", optional value
    QSharedDataPointer<Quor::Ferlo::QValueShell<QColor>> colour; // "colour", optional value
};

// A read-only record: its save keeps the throwing default.
class Note : public Quor::Ferlo::JsonItem, public Quor::Ferlo::JsonObject<Note>
{
public:
    void fill(const QJsonObject &object) override;

    QString text; // "text", required
};

} // namespace Sample

namespace Quor::Ferlo {
// Falls back to Unknown, as the kind enumerations of the project do.
template<> Sample::Kind::Enum fromJsonValue<Sample::Kind::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo
