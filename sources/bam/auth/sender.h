#pragma once

#include "bam/auth/authenums.h"
#include "json/clonable.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QString>

namespace Quor::Ferlo::Auth {

// The payload of a sender: who exactly, by the sender's type. Abstract; held
// by the sender through an explicitly shared pointer and never written in
// place while shared.
class SenderData : public JsonItem, public QClonable
{
public:
    ~SenderData() override;
};

// Gives payload T its clone: a heap copy of T, count 0.
template<typename T>
using XSenderData = QXClonable<T, SenderData>;

// The display name every payload has. A payload derives from this as well as
// from SenderData; its fill and save override both bases, so either base
// reads and writes the whole payload.
class SenderDataDefaultDesc : public JsonItem
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    QString displayName; // "displayName", required
};

// The payload of a Service sender: a display name only.
class SenderDefaultData : public XSenderData<SenderDefaultData>, public SenderDataDefaultDesc
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
};

// The payload of a User sender: the user service's id of the user (-1 for a
// sender made from the client's name) and the display name.
class SenderUserData : public XSenderData<SenderUserData>, public SenderDataDefaultDesc
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    qint32 id = 0; // "id", required
};

// Who caused an item, an alarm or a journal record. A copy has the same type
// and shares the payload.
class Sender : public JsonItem, public JsonObject<Sender>
{
public:
    Sender() = default;
    Sender(SenderType::Enum type, SenderData *data);

    // "type" is required; "data" replaces the payload only when it is an
    // object and the type read names a payload kind. A "data" that is no
    // object (null included) is reported at warning level and keeps the payload.
    void fill(const QJsonObject &object) override;
    // "type", and "data" when there is a payload.
    QJsonObject save() const override;
    // save() plus "timestamp" as ISO 8601 text with milliseconds: the form
    // published to the user interface with a value.
    QJsonObject saveWithTimestamp(const QDateTime &timestamp) const;

    const SenderData *data() const { return m_data.data(); }
    // The payload for writing: a shared payload is cloned first.
    SenderData *mutableData();
    // Takes a share of data (which may be null) and releases the old payload.
    void setData(SenderData *data);

    SenderType::Enum type = SenderType::User;

private:
    QExplicitlySharedDataPointer<SenderData> m_data;
};

// Writes the sender's display name to target when the sender exists, its type
// is User or Service and it has a payload with a name; otherwise leaves target alone.
void senderDisplayName(const Sender *sender, QString &target);

} // namespace Quor::Ferlo::Auth

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Auth::SenderData)
