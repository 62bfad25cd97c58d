#pragma once

#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"
#include "zenkot/units/storedchannel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace Quor::Ferlo::Zenkot {

// The reader part of every client-side unit: turns an item into a call of
// the unit's apply, an item without payload into an invalid value, and an
// acknowledgement into a pending or rejected request on the unit's channel.
class FRLItemReaderImpl : public JIItemReader
{
public:
    // Not owned: the channel is the unit that derives from this.
    explicit FRLItemReaderImpl(IStoredChannel *channel) : m_channel(channel) {}

    void reset() override;
    void readSynItem(const SynItem &item) override;
    void readAckItem(const AckItem &item) override;

protected:
    // payload is never null; tag is empty when the item has no address,
    // request the null QUuid when it has no id, sender null when absent.
    virtual void apply(const SynDataBase *payload, const QString &tag, const QUuid &request, const QDateTime &time,
                       const Auth::Sender *sender, ActionModes flags) = 0;

    // The typed payload, or null with a warning: the class id decides the
    // payload class, so another class means the unit is bound to the wrong id.
    template<typename P>
    const P *payloadAs(const SynDataBase *payload) const
    {
        const P *typed = dynamic_cast<const P *>(payload);
        if (!typed)
            reportWrongPayload();
        return typed;
    }

    // The single-value rule: sender, then stamp and value with history and
    // hold when preliminary, or stamp, value and release otherwise. Bits
    // above "inconsistent" are ignored.
    template<typename T>
    void applyValue(T value, const QUuid &request, const QDateTime &time, const Auth::Sender *sender,
                    ActionModes flags)
    {
        m_channel->setSender(sender ? sender->saveWithTimestamp(time) : QJsonObject());
        m_channel->store(request, time, std::move(value), flags.testFlag(ActionMode::inconsistent),
                         flags.testFlag(ActionMode::preliminary), flags.testFlag(ActionMode::invalid));
    }

    IStoredChannel *channel() const { return m_channel; }

private:
    void reportWrongPayload() const;

    IStoredChannel *m_channel;
};

} // namespace Quor::Ferlo::Zenkot
