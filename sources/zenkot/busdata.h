#pragma once

#include "bam/recordoptions.h"
#include "json/clonable.h"
#include "json/jsonitem.h"
#include "zenkot/syndatabase.h"

#include <QJsonObject>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>

namespace Quor::Ferlo::Bam {
class Channel8Desc;
class DaliBindDesc;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Zenkot {

// What a run request asks a bus manager to do.
class BusCommand
{
    Q_GADGET
public:
    enum Enum : int { scan = 0, construct = 1, extend = 2 };
    Q_ENUM(Enum)
};

// Which DALI generation a scan covers.
class BusScope
{
    Q_GADGET
public:
    enum Enum : int { all = 0, dali1 = 1, dali2 = 2 };
    Q_ENUM(Enum)
};

// The parameters of a run request; shared between the payloads that hold it.
class BusActionParams : public JsonItem, public QClonable
{
public:
    ~BusActionParams() override;
};

template<typename T>
using XBusActionParams = QXClonable<T, BusActionParams>;

// {"scope": key}, required.
class BusScanParams : public XBusActionParams<BusScanParams>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    BusScope::Enum scope = BusScope::all;
};

// {"scope": key, "intersect": bool}, both required.
class BusCollectParams : public XBusActionParams<BusCollectParams>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    BusScope::Enum scope = BusScope::all;
    bool intersect = false;
};

} // namespace Quor::Ferlo::Zenkot

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Zenkot::BusActionParams)

namespace Quor::Ferlo::Zenkot {

// The payload of a get item to a bus unit: which stored scan result to fetch.
class BusGetRequestData : public XSynDataBase<BusGetRequestData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    quint32 index = 0;
};

// The payload of a bus unit's state item: the stored scan result object, kept
// and written back unchanged (empty when there is none).
class BusGetResponceData : public XSynDataBase<BusGetResponceData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    QJsonObject value;
};

// The payload of a run item to a bus unit. A clone shares the parameters.
class BusSaveRequestData : public XSynDataBase<BusSaveRequestData>
{
public:
    // "parameters" that is not an object is reported ("parameters is not
    // object") and leaves the held parameters; the scalar keys are read first.
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    const BusActionParams *parameters() const { return m_parameters.constData(); }
    // Private to this payload before it is handed out; null when none.
    BusActionParams *mutableParameters() { return m_parameters ? m_parameters.data() : nullptr; }
    // Takes a share of params (may be null) and releases the old one.
    void setParameters(BusActionParams *params);

    quint32 index = 0;
    QString name;
    bool async = false;
    BusCommand::Enum command = BusCommand::scan;

private:
    QSharedDataPointer<BusActionParams> m_parameters;
};

// The payload of a found item: one device reported during a scan.
class BusFoundEventData : public XSynDataBase<BusFoundEventData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    quint32 total = 0;
    BusScope::Enum scope = BusScope::all;
    QJsonObject value;
};

// The target of a DALI command: a short address, a group, or the whole bus
// (address 255). Ordered by binding, then address.
struct BusAddress
{
    BusAddress() = default;
    // The address counts only for Group and Device; anything else is broadcast.
    BusAddress(Bam::BusBinding::Enum binding, quint8 address);

    quint8 address = 255;
    Bam::BusBinding::Enum binding = Bam::BusBinding::Broadcast;
};

bool operator<(const BusAddress &a, const BusAddress &b);
bool operator==(const BusAddress &a, const BusAddress &b);
inline bool operator!=(const BusAddress &a, const BusAddress &b) { return !(a == b); }

// The device a Vantoro provider drives through its channel.
BusAddress deviceBusAddress(const Bam::Channel8Desc &desc);
// The target a provider with a DALI binding description drives.
BusAddress busAddress(const Bam::DaliBindDesc &desc);

} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo {
template<> Zenkot::BusCommand::Enum fromJsonValue<Zenkot::BusCommand::Enum>(const QJsonValue &value);
template<> Zenkot::BusScope::Enum fromJsonValue<Zenkot::BusScope::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo
