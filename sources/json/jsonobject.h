#pragma once

#include "json/clonable.h"

#include <QJsonObject>

#include <memory>

namespace Quor::Ferlo {

// Base of every shared record whose JSON form is an object: gives T its clone
// and a create-from-JSON factory. T also derives from JsonItem (directly or
// through an intermediate node), which supplies fill.
template<typename T>
class JsonObject : public QXClonable<T>
{
public:
    // A new T filled from the object by T's own fill, count 0; the caller
    // stores it in its holder. Missing keys leave what T's fill leaves for
    // them, so an empty object still gives a record, never null.
    static T *create(const QJsonObject &object)
    {
        auto record = std::make_unique<T>();
        record->T::fill(object);
        return record.release();
    }
};

} // namespace Quor::Ferlo
