/*
 * Defines the booking data that passes from the calendars and the directory to QML. Plain values
 * hold a person and one calendar's record of a meeting; an event joins up to two such records and
 * answers its getters from the personal one when present. The organizer object reads straight from
 * a record inside the event, so records must keep their address once set. Objects here mostly
 * leave change signals to the code that writes the data.
 */
#pragma once

#include "logic/entities/ieventsscheduler.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Quor::Ferlo::Logic::Entities {

class CoworkingResObject;

// A person of the Exchange directory as a value.
class CoworkingMember
{
    // A gadget gives a copyable value readable properties without signals, so QML sees a changed
    // member only when it reads the list or object holding it again.
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString image MEMBER image CONSTANT)         // base64
    Q_PROPERTY(QString imageType MEMBER imageType CONSTANT) // content type of image

public:
    CoworkingMember() = default;
    CoworkingMember(const QString &name, const QString &email, const QString &image = {},
                    const QString &imageType = {})
        : name(name), email(email), image(image), imageType(imageType)
    {
    }
    // Explicit, so a directory identity does not turn into a member unnoticed in a call or
    // comparison.
    explicit CoworkingMember(const ExchangeIdentity &identity)
        : CoworkingMember(identity.name, identity.email, identity.image, identity.imageType)
    {
    }

    QString name;
    QString email;
    QString image;
    QString imageType;
};

// What one calendar holds about a meeting.
struct CoworkingEventData
{
    // Both times are invalid until they are set.
    QDateTime start;
    QDateTime end;
    QString subject;
    QString legacyFreeBusyStatus;
    bool isCancelled = false;
    // The value "Organizer" is what gives editing rights in editMode().
    QString myResponseType;
    CoworkingMember organizer;

    // The response type and the organizer are not compared: a poll does not
    // update them.
    bool operator==(const CoworkingEventData &other) const
    {
        // QDateTime compares moments, so 10:00 UTC equals 12:00 at UTC+2. Records that differ only
        // in organizer compare equal, so this test cannot be used to notice such a change.
        return start == other.start && end == other.end && subject == other.subject
               && legacyFreeBusyStatus == other.legacyFreeBusyStatus && isCancelled == other.isCancelled;
    }
    bool operator!=(const CoworkingEventData &other) const { return !(*this == other); }
};

// Wraps the enum so that it has a meta-object of its own, through which QML reaches the values by
// name.
class CoworkingEditMode
{
    Q_GADGET
public:
    // editMode() chooses between Reviewer and Editor.
    enum Enum { Reviewer = 0, Acceptor = 1, Editor = 2 };
    Q_ENUM(Enum)
};

// A view of the organizer held in an event's data; announced by the event's
// dataChanged.
class CoworkingOrganizer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString image READ image NOTIFY dataChanged)
    Q_PROPERTY(QString imageType READ imageType NOTIFY dataChanged)

public:
    // The member is not copied: it must outlive this object and must not be null, since the
    // getters don't check it.
    CoworkingOrganizer(const CoworkingMember *member, QObject *parent)
        : QObject(parent), m_member(member)
    {
    }

    // Reads through the pointer on each call, so a record updated in place shows at the next read.
    QString name() const { return m_member->name; }
    QString email() const { return m_member->email; }
    QString image() const { return m_member->image; }
    QString imageType() const { return m_member->imageType; }

signals:
    // The view cannot notice its record changing, so code that writes a new image there has to
    // emit this.
    void dataChanged();

private:
    // Not owned; it points into one of the event's records.
    const CoworkingMember *m_member;
};

// A meeting as the two calendars (the account's and the resource's) hold it,
// joined by its calendar UID. Filled and announced by its resource object.
class CoworkingEvent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid CONSTANT)
    Q_PROPERTY(QDateTime start READ start NOTIFY dataChanged)
    Q_PROPERTY(QDateTime end READ end NOTIFY dataChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY dataChanged)
    Q_PROPERTY(QString personalLFBStatus READ personalLFBStatus NOTIFY dataChanged)
    Q_PROPERTY(QString resourceLFBStatus READ resourceLFBStatus NOTIFY dataChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY dataChanged)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::CoworkingOrganizer *organizer READ organizer NOTIFY dataChanged)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::CoworkingEditMode::Enum editMode READ editMode NOTIFY modeChanged)
    Q_PROPERTY(bool enableImpersonatingEdit READ enableImpersonatingEdit NOTIFY modeChanged)
    Q_PROPERTY(QList<Quor::Ferlo::Logic::Entities::CoworkingMember> required READ required NOTIFY membersChanged)
    Q_PROPERTY(QList<Quor::Ferlo::Logic::Entities::CoworkingMember> optional READ optional NOTIFY membersChanged)
    Q_PROPERTY(QList<Quor::Ferlo::Logic::Entities::CoworkingMember> resources READ resources NOTIFY membersChanged)

public:
    // At least one of the two records is given.
    CoworkingEvent(const QString &uid, const CoworkingEventData *personal, const CoworkingEventData *resource,
                   QObject *parent);
    ~CoworkingEvent() override;

    QString uid() const { return m_uid; }
    QDateTime start() const { return shown().start; }
    QDateTime end() const { return shown().end; }
    QString subject() const { return shown().subject; }
    // The calendar's free/busy key, or unknownStatus without that calendar's record.
    static constexpr const char *unknownStatus = "Unknown";
    QString personalLFBStatus() const;
    QString resourceLFBStatus() const;
    bool isCancelled() const { return shown().isCancelled; }
    CoworkingOrganizer *organizer();
    // Tells whether the view exists without creating it, as organizer() would.
    bool hasOrganizer() const { return m_organizer; }
    CoworkingEditMode::Enum editMode() const;
    bool enableImpersonatingEdit() const { return m_enableImpersonatingEdit; }
    // The organizer is filtered out at read time and a copy is returned, so changing the result
    // leaves the stored list alone.
    QList<CoworkingMember> required() const { return withoutOrganizer(m_required); }
    QList<CoworkingMember> optional() const { return withoutOrganizer(m_optional); }
    QList<CoworkingMember> resources() const { return withoutOrganizer(m_resources); }

    // Personal data first.
    const CoworkingEventData &shown() const { return m_personal ? *m_personal : *m_resource; }
    // Null without a personal record. Writing through the pointer changes what the getters return
    // but emits nothing.
    CoworkingEventData *personalData() const { return m_personal.get(); }
    CoworkingEventData *resourceData() const { return m_resource.get(); }
    // Set once; later changes update the record in place.
    void setPersonalData(const CoworkingEventData &data);
    void setResourceData(const CoworkingEventData &data);
    // Emits nothing, though editMode() may change with it; the caller has to emit modeChanged. The
    // flag counts only without a personal record and with private processing on the resource.
    void setEnableImpersonatingEdit(bool value) { m_enableImpersonatingEdit = value; }
    // The stored lists, organizer included.
    QList<CoworkingMember> &storedRequired() { return m_required; }
    QList<CoworkingMember> &storedOptional() { return m_optional; }
    QList<CoworkingMember> &storedResources() { return m_resources; }

signals:
    // Covers the values taken from the shown record and both free/busy states.
    void dataChanged();
    // The mode also depends on the personal record and the response types, so a change there calls
    // for this signal besides dataChanged.
    void modeChanged();
    void membersChanged();

private:
    QList<CoworkingMember> withoutOrganizer(const QList<CoworkingMember> &members) const;

    QString m_uid;
    // At least one of the two is set, and shown() dereferences the second unchecked when the first
    // is null. Neither is reset or reseated once set.
    std::unique_ptr<CoworkingEventData> m_personal;
    std::unique_ptr<CoworkingEventData> m_resource;
    // Created on first request and deleted as a child by QObject. That happens after the records
    // are gone, so the view's destructor must not read its member.
    CoworkingOrganizer *m_organizer = nullptr;
    bool m_enableImpersonatingEdit = false;
    // Stored as filled, organizer included; the public getters filter it.
    QList<CoworkingMember> m_required;
    QList<CoworkingMember> m_optional;
    QList<CoworkingMember> m_resources;
};

// A person found in the directory; belongs to the caller until detach.
class CoworkingPersona : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString image READ image NOTIFY dataChanged)
    Q_PROPERTY(QString imageType READ imageType NOTIFY dataChanged)

public:
    // The image starts empty and can follow later through setImageData(). Without a parent, the
    // object lives until it is detached or deleted.
    CoworkingPersona(const QString &id, const QString &type, const QString &name, const QString &email,
                     QObject *parent = nullptr)
        : QObject(parent), m_id(id), m_type(type), m_name(name), m_email(email)
    {
    }

    QString id() const { return m_id; }
    QString type() const { return m_type; }
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString image() const { return m_image; }
    QString imageType() const { return m_imageType; }

    Q_INVOKABLE void setImageData(const QString &image, const QString &imageType);
    // Deletion waits for the event loop, so a QML handler calling this can finish first; the
    // object must not be used after that.
    Q_INVOKABLE void detach() { deleteLater(); }

signals:
    void dataChanged();

private:
    QString m_id;
    QString m_type;
    QString m_name;
    QString m_email;
    QString m_image;
    QString m_imageType;
};

// The meta-types and QML types of the records.
void registerCoworkingRecordTypes();

} // namespace Quor::Ferlo::Logic::Entities

// Has to stand outside the namespace with the full name, because it specializes a Qt template. It
// also lets lists of members be used as a metatype.
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::CoworkingMember)
