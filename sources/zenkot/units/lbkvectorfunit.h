#pragma once

#include "zenkot/idxvaldata.h"
#include "zenkot/units/idxval.h"
#include "zenkot/units/lbkfunitbase.h"
#include "zenkot/valvectordata.h"

#include <QVector>

namespace Quor::Ferlo::Zenkot {

// A unit over a list of exactly N entries (the settings of a DALI device:
// types, scene levels, group memberships). The length never changes; an
// element of a set item whose index is not below N names no entry and is
// ignored.
template<typename T, int N>
class LbkVectorFUnit : public LbkFUnitBase
{
    static_assert(N > 0 && N < 256, "entries are addressed by an 8-bit index");

public:
    explicit LbkVectorFUnit(const T &first, QObject *parent = nullptr) : LbkFUnitBase(parent), values(N, first) {}

    void resetValue() override {}

    QVector<T> values;
};

// Plain values, carried as ValVectorData.
template<typename T, int N>
class LbkValVectorFUnit : public LbkVectorFUnit<T, N>
{
public:
    using LbkVectorFUnit<T, N>::LbkVectorFUnit;
};

// Index/value pairs, carried as IdxValVectorData<T>; entry i holds index i.
template<typename T, int N>
class LbkIdxValVectorFUnit : public LbkVectorFUnit<IdxVal<T>, N>
{
public:
    explicit LbkIdxValVectorFUnit(const T &first, QObject *parent = nullptr)
        : LbkVectorFUnit<IdxVal<T>, N>(IdxVal<T>{0, first}, parent)
    {
        for (int i = 0; i < N; ++i)
            this->values[i].index = quint8(i);
    }

    SynDataBase *data() const override { return makeIdxValVectorData<T>(this->values, N); }

    // Every pair of the payload, in order, replaces the entry at its index;
    // a later pair for the same index wins. Null elements and indexes not
    // below N are skipped.
    void set(const SynItem &item) override
    {
        const auto *payload = this->template setPayload<IdxValVectorData<T>>(item);
        if (!payload)
            return;
        for (const auto &entry : payload->value) {
            if (entry && int(entry->index) < N)
                this->values[entry->index] = IdxVal<T>{entry->index, entry->value};
        }
    }
};

// The 8-bit value list of a DALI device's types class; entries start unset
// (255). No payload class carries the one index/value pair a set would
// need, so set items leave it unchanged in practice.
template<int N>
class quint8LbkValVectorFUnit : public LbkValVectorFUnit<quint8, N>
{
public:
    explicit quint8LbkValVectorFUnit(QObject *parent = nullptr) : LbkValVectorFUnit<quint8, N>(255, parent) {}

    SynDataBase *data() const override { return makeValVectorData(this->values, N); }
    void set(const SynItem &item) override
    {
        if (!item.data())
            return;
        const auto *pair = dynamic_cast<const IdxValData<quint8> *>(item.data());
        if (pair && int(pair->index) < N)
            this->values[pair->index] = pair->value;
    }
};

// Group memberships of a DALI device: entry i = (i, false) at first.
template<int N>
class boolLbkIdxValVectorFUnit : public LbkIdxValVectorFUnit<bool, N>
{
public:
    explicit boolLbkIdxValVectorFUnit(QObject *parent = nullptr) : LbkIdxValVectorFUnit<bool, N>(false, parent) {}
};

// Scene levels of a DALI device: entry i = (i, 255) at first.
template<int N>
class quint8LbkIdxValVectorFUnit : public LbkIdxValVectorFUnit<quint8, N>
{
public:
    explicit quint8LbkIdxValVectorFUnit(QObject *parent = nullptr) : LbkIdxValVectorFUnit<quint8, N>(255, parent) {}
};

} // namespace Quor::Ferlo::Zenkot
