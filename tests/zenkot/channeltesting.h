#pragma once

// Helpers of the stored-value and unit tests: a channel over a value of its
// own, a log of a channel's signals in emission order, and items built as
// the routing would hand them over.

#include "bam/auth/sender.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/storedchannel.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

namespace ChannelTesting {

using namespace Quor::Ferlo;

// A channel of class Base over its own StoredValue<T>, set up as a unit is.
template<typename Base, typename T>
struct OwnChannel : Base
{
    OwnChannel() : Base(&stored) { this->initProps(); }
    StoredValue<T> stored;
};

// "updated", "permanent:false", "changed:true", "error:<json>", "sender".
class SignalLog : public QObject
{
public:
    explicit SignalLog(IStoredChannel *channel)
    {
        if (auto *prop = qobject_cast<IStoredChannelProp *>(channel))
            connect(prop, &IStoredChannelProp::updated, this, [this] { entries << QStringLiteral("updated"); });
        connect(channel, &IStoredChannel::permanent, this, [this](bool on, const QDateTime &time) {
            entries << QStringLiteral("permanent:") + (on ? "true" : "false");
            times << time;
        });
        connect(channel, &QMutable::changed, this,
                [this](bool on) { entries << QStringLiteral("changed:") + (on ? "true" : "false"); });
        connect(channel, &QMutable::error, this,
                [this](const QByteArray &e) { entries << QStringLiteral("error:") + QString::fromUtf8(e); });
        connect(channel, &IStoredChannel::senderChanged, this, [this] { entries << QStringLiteral("sender"); });
    }

    QStringList take()
    {
        const QStringList out = entries;
        entries.clear();
        times.clear();
        return out;
    }

    QStringList entries;
    QVector<QDateTime> times;
};

inline QDateTime at(int second)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0, second, 123));
}

inline Auth::Sender *serviceSender(const QString &name)
{
    auto *data = new Auth::SenderDefaultData;
    data->displayName = name;
    return new Auth::Sender(Auth::SenderType::Service, data);
}

// An item as the routing hands it over; payload and sender are taken over.
inline Quor::Ferlo::Zenkot::SynItem makeItem(Quor::Ferlo::Zenkot::SynDataBase *payload, const QDateTime &time,
                                             int flags = 0, const QUuid &request = QUuid(),
                                             Auth::Sender *sender = nullptr, const QString &tag = QString(),
                                             bool withAddress = true)
{
    using namespace Quor::Ferlo::Zenkot;
    SynItem item;
    item.action = Action::state;
    item.timestamp = time;
    item.flags = ActionModes(flags);
    if (!request.isNull())
        item.setRequestId(request);
    if (withAddress) {
        auto *address = new Address(7, 0);
        address->tag = tag;
        item.setAddress(address);
    }
    item.setSender(sender);
    item.setData(payload);
    return item;
}

inline Quor::Ferlo::Zenkot::AckItem makeAck(const QUuid &request, int errorCode = 0)
{
    using namespace Quor::Ferlo::Zenkot;
    AckItem ack;
    ack.setRequestId(request);
    ack.timestamp = at(1);
    if (errorCode) {
        auto *error = new DefaultAckError;
        error->code = errorCode;
        error->message = QStringLiteral("refused");
        ack.setError(error);
    }
    return ack;
}

} // namespace ChannelTesting
