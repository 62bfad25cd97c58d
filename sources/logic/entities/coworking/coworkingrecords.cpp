/*
 * Holds a meeting's data from two calendars and derives what QML sees from whichever record is
 * present, the personal one first. The setters create a record or overwrite it in place, and the
 * organizer view relies on that because it keeps a pointer into a record. The event's setters emit
 * nothing, so the code that fills an event also emits its signals. The registration function makes
 * these types known to Qt and QML.
 */
#include "logic/entities/coworking/coworkingrecords.h"

#include "logic/entities/coworking/coworkingresobject.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Matched exactly, case included, against myResponseType to decide who may edit.
const QString coworkingOrganizerResponse = QStringLiteral("Organizer");

} // namespace

CoworkingEvent::CoworkingEvent(const QString &uid, const CoworkingEventData *personal,
                               const CoworkingEventData *resource, QObject *parent)
    : QObject(parent), m_uid(uid)
{
    // The records are copied, so the caller's data need not outlive this call.
    if (personal)
        m_personal = std::make_unique<CoworkingEventData>(*personal);
    if (resource)
        m_resource = std::make_unique<CoworkingEventData>(*resource);
    Q_ASSERT(m_personal || m_resource);
}

CoworkingEvent::~CoworkingEvent() = default;

QString CoworkingEvent::personalLFBStatus() const
{
    return m_personal ? m_personal->legacyFreeBusyStatus : QString::fromLatin1(unknownStatus);
}

QString CoworkingEvent::resourceLFBStatus() const
{
    return m_resource ? m_resource->legacyFreeBusyStatus : QString::fromLatin1(unknownStatus);
}

CoworkingOrganizer *CoworkingEvent::organizer()
{
    // Records are never replaced, so the view stays valid for the event's life.
    if (!m_organizer)
        m_organizer = new CoworkingOrganizer(&shown().organizer, this);
    return m_organizer;
}

// A personal record decides alone: "Organizer" as its response gives Editor, anything else
// Reviewer. Without one, the parent resource object is asked, and an event with another parent is
// Reviewer. With private processing the impersonation flag decides; otherwise the resource's own
// response does.
CoworkingEditMode::Enum CoworkingEvent::editMode() const
{
    const auto modeOf = [](bool editor) { return editor ? CoworkingEditMode::Editor : CoworkingEditMode::Reviewer; };
    if (m_personal)
        return modeOf(m_personal->myResponseType == coworkingOrganizerResponse);
    const auto *resource = qobject_cast<const CoworkingResObject *>(parent());
    if (!resource)
        return CoworkingEditMode::Reviewer;
    if (resource->usePrivateProcessing())
        return modeOf(m_enableImpersonatingEdit);
    // Reached only without a personal record, so this relies on the constructor's rule that one of
    // the two exists.
    return modeOf(m_resource->myResponseType == coworkingOrganizerResponse);
}

void CoworkingEvent::setPersonalData(const CoworkingEventData &data)
{
    // Assigning into the existing object keeps its address, which the organizer view may be
    // holding.
    if (m_personal)
        *m_personal = data;
    else
        m_personal = std::make_unique<CoworkingEventData>(data);
}

void CoworkingEvent::setResourceData(const CoworkingEventData &data)
{
    if (m_resource)
        *m_resource = data;
    else
        m_resource = std::make_unique<CoworkingEventData>(data);
}

QList<CoworkingMember> CoworkingEvent::withoutOrganizer(const QList<CoworkingMember> &members) const
{
    // Emails are compared exactly. With organizer a@x, a list of a@x and b@x yields only b@x; if
    // the organizer has no email, members without one are dropped.
    const QString organizer = shown().organizer.email;
    QList<CoworkingMember> kept;
    for (const CoworkingMember &member : members) {
        if (member.email != organizer)
            kept.append(member);
    }
    return kept;
}

void CoworkingPersona::setImageData(const QString &image, const QString &imageType)
{
    // An unchanged pair emits nothing, which spares QML a needless reload.
    if (image == m_image && imageType == m_imageType)
        return;
    // Both fields are set before the signal, so a handler never sees the new image with the old
    // type.
    m_image = image;
    m_imageType = imageType;
    emit dataChanged();
}

void registerCoworkingRecordTypes()
{
    const char *uri = "Ferlo";
    // Registration at run time lets these types travel in queued signals and be found by name.
    qRegisterMetaType<CoworkingMember>();
    qRegisterMetaType<QList<CoworkingMember>>();
    qRegisterMetaType<CoworkingOrganizer *>();
    qRegisterMetaType<CoworkingPersona *>();
    qRegisterMetaType<CoworkingEditMode::Enum>();
    qRegisterMetaType<std::vector<CoworkingEvent *>>();
    // Uncreatable: QML can name these types and use objects handed to it, but cannot make its own.
    qmlRegisterUncreatableType<CoworkingEvent>(uri, 1, 0, "CoworkingEvent", QString());
    qmlRegisterUncreatableType<CoworkingOrganizer>(uri, 1, 0, "CoworkingOrganizer", QString());
    qmlRegisterUncreatableType<CoworkingPersona>(uri, 1, 0, "CoworkingPersona", QString());
    // Gadgets are not QObjects, so they are registered through their static meta-object.
    qmlRegisterUncreatableMetaObject(CoworkingMember::staticMetaObject, uri, 1, 0, "CoworkingMember", QString());
    qmlRegisterUncreatableMetaObject(CoworkingEditMode::staticMetaObject, uri, 1, 0, "CoworkingEditMode",
                                     QStringLiteral("It's enum"));
}

} // namespace Quor::Ferlo::Logic::Entities
