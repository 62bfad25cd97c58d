#pragma once

#include "bam/auth/sender.h"
#include "json/clonable.h"
#include "json/jsonitem.h"
#include "json/valueshell.h"
#include "zenkot/address.h"
#include "zenkot/syndatabase.h"

#include <QDateTime>
#include <QFlags>
#include <QObject>
#include <QSharedDataPointer>
#include <QUuid>

namespace Quor::Ferlo::Zenkot {

// What an item asks for or reports.
class Action
{
    Q_GADGET
public:
    enum Enum : int { list = 0, get = 1, set = 2, reset = 3, state = 4, run = 5, found = 6, progress = 7 };
    Q_ENUM(Enum)
};

// The report of a gateway-side unit given an action it does not serve: one
// critical line "invalid Action: <key>" (an action without a key gives an
// empty key).
void logInvalidAction(Action::Enum action);

// Qualifies an item's value; a flag set.
class ActionMode
{
    Q_GADGET
public:
    enum Enum : int { invalid = 1, preliminary = 2, inconsistent = 4 };
    Q_ENUM(Enum)
};
using ActionModes = QFlags<ActionMode::Enum>;

class ItemType
{
    Q_GADGET
public:
    enum Enum : int { SYN = 0, ACK = 1 };
    Q_ENUM(Enum)
};

// One message about one function unit: its address, a request id, a time
// stamp and who caused it. Everything it holds is shared with its copies;
// the address is copy-on-write, so writing through one item never changes
// another's.
class BundleItem : public QClonable, public JsonItem
{
public:
    // For the readers: no request id, invalid time, no address, no sender.
    BundleItem() = default;
    // A null requestId makes a fresh random one.
    BundleItem(const QUuid *requestId, const QDateTime &timestamp);
    // Stamped with the current local time plus delayMs.
    BundleItem(const QUuid *requestId, qint64 delayMs);
    ~BundleItem() override;

    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
    virtual ItemType::Enum itemType() const = 0;

    const Address *address() const { return m_address.constData(); }
    // Private to this item before it is handed out; null when none.
    Address *mutableAddress() { return m_address ? m_address.data() : nullptr; }
    // Takes a share of address (may be null).
    void setAddress(Address *address);

    bool hasRequestId() const { return bool(m_requestId); }
    // The null UUID when the item has none.
    QUuid requestId() const { return m_requestId ? m_requestId->value : QUuid(); }
    void setRequestId(const QUuid &id);
    void clearRequestId() { m_requestId = QSharedDataPointer<QValueShell<QUuid>>(); }

    const Auth::Sender *sender() const { return m_sender.constData(); }
    // Replaces the sender as a whole (may be null).
    void setSender(Auth::Sender *sender);

    QDateTime timestamp;

protected:
    // The members of save() for JSON text written directly: "address", and
    // "key", "sender" and "timestamp", each where the sorted order puts it.
    void writeAddress(JsonTextWriter &writer) const;
    void writeKeySenderTimestamp(JsonTextWriter &writer) const;

private:
    QSharedDataPointer<Address> m_address;
    QSharedDataPointer<QValueShell<QUuid>> m_requestId;
    QSharedDataPointer<Auth::Sender> m_sender;
};

template<typename T>
using XBundleItem = QXClonable<T, BundleItem>;

// A request or value item: an action, its flags and a typed payload.
class SynItem : public XBundleItem<SynItem>
{
public:
    using XBundleItem<SynItem>::XBundleItem;

    // Reports "action not exists" and "data is not object" (warnings); the
    // payload class is chosen from the action and the address's class id, and
    // an item without address gets no payload.
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
    void writeJson(JsonTextWriter &writer) const override;
    ItemType::Enum itemType() const override { return ItemType::SYN; }

    const SynDataBase *data() const { return m_data.constData(); }
    SynDataBase *mutableData() { return m_data ? m_data.data() : nullptr; }
    void setData(SynDataBase *data);
    QJsonObject dataJson() const;

    // The payload as the class T, or null. A payload of another class is
    // refused with a warning rather than cast, since it means the sender and
    // the class id disagree.
    template<typename T>
    const T *dataAs() const
    {
        if (!m_data)
            return nullptr;
        const T *typed = dynamic_cast<const T *>(m_data.constData());
        if (!typed)
            reportPayloadMismatch();
        return typed;
    }

    // A new, empty payload (count 0) of the class the address's class id calls
    // for in a set or state item; null when none (or without address).
    SynDataBase *makeSetData() const;
    SynDataBase *makeStateData() const;

    // A new, empty payload for action and the class id; null when none.
    static SynDataBase *makeData(Action::Enum action, qint32 classId);

    // Readers leave an item read without "action" at list.
    Action::Enum action = Action::list;
    ActionModes flags;
    // A read dressed as a command (a history request run on a unit): the
    // sending side lets it pass for a Reviewer. Never travels.
    bool query = false;

private:
    void reportPayloadMismatch() const;

    QSharedDataPointer<SynDataBase> m_data;
};

// The error of a refused request.
class AckErrorBase : public JsonItem, public QClonable
{
public:
    ~AckErrorBase() override;
    // Compact JSON text of error's save().
    static QByteArray toJson(const AckErrorBase &error);
};

template<typename T>
using XAckErrorBase = QXClonable<T, AckErrorBase>;

// {"code": n, "message": text}: both written always, read when present.
class DefaultAckError : public XAckErrorBase<DefaultAckError>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    qint32 code = 0;
    QString message;
};

} // namespace Quor::Ferlo::Zenkot

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Zenkot::AckErrorBase)

namespace Quor::Ferlo::Zenkot {

// The answer to one request: its id and, when refused, an error.
class AckItem : public XBundleItem<AckItem>
{
public:
    using XBundleItem<AckItem>::XBundleItem;

    // "error" that is not an object is reported ("error is not object").
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
    void writeJson(JsonTextWriter &writer) const override;
    ItemType::Enum itemType() const override { return ItemType::ACK; }

    const AckErrorBase *error() const { return m_error.constData(); }
    AckErrorBase *mutableError() { return m_error ? m_error.data() : nullptr; }
    void setError(AckErrorBase *error);
    QJsonObject errorJson() const;

private:
    QSharedDataPointer<AckErrorBase> m_error;
};

} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo {
template<> Zenkot::Action::Enum fromJsonValue<Zenkot::Action::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo
