/*
 * Paints a bookable resource's floor mark and passes its events on to the user. Binding links the
 * resource's signals to setChanged, and updateColors then takes either the colour of the booking
 * covering the resource's local time or, while the resource is invalid, a pulsing edge. A reported
 * failure becomes a message bar, and a tap on a valid resource opens the booking bar. The free
 * functions choose text and colour from their arguments alone, apart from a log of unknown
 * statuses that is shared by all controls.
 */
#include "engine/controls/coworking/coworkingcontrols.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/quorview.h"
#include "ews/ewsenums.h"
#include "logic/colorsblocks.h"
#include "logic/skin.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSet>

#include <mutex>

namespace Quor::Ferlo::Engine::Controls {

namespace {

Q_LOGGING_CATEGORY(lcCoworkingControl, "pavik.coworking.control")

const Logic::CoworkingSubgineryColors &coworkingPalette()
{
    // Static because a reference is returned: the fallback must outlive the call when there is no
    // current skin.
    static const Logic::CoworkingSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->coworking : defaults;
}

// Whether key is reported for the first time: the colour is asked at every
// tick, the log takes each unknown key once.
bool firstUnknownStatus(const QString &key)
{
    // One set serves every caller, so the lock covers lookup and insertion together; otherwise two
    // callers could both find a key missing and both log it.
    static std::mutex mutex;
    static QSet<QString> reported;
    const std::lock_guard<std::mutex> lock(mutex);
    if (reported.contains(key))
        return false;
    reported.insert(key);
    return true;
}

} // namespace

// Operations are matched by exact name, and a name without a branch gets the people text, so a new
// operation of the resource needs its own branch here.
QString coworkingFailureText(const QString &operation, const QString &error)
{
    QString text;
    if (operation == QLatin1String("addMeeting"))
        text = Langpack::textOf("coworkingFailedAdd");
    else if (operation == QLatin1String("changeMeeting"))
        text = Langpack::textOf("coworkingFailedChange");
    else if (operation == QLatin1String("releaseMeeting"))
        text = Langpack::textOf("coworkingFailedRelease");
    else if (operation == QLatin1String("dumpMeetings"))
        text = Langpack::textOf("coworkingFailedRefresh");
    else if (operation == QLatin1String("fillMembers"))
        text = Langpack::textOf("coworkingFailedMembers");
    else
        text = Langpack::textOf("coworkingFailedPeople");
    // Fills the lowest-numbered place marker; a text without one would drop the error's name.
    return text.arg(error);
}

QColor coworkingStatusColor(const std::vector<Logic::Entities::CoworkingEvent *> &events, const QDateTime &now,
                            const Logic::CoworkingSubgineryColors &palette)
{
    using Status = EWS::FreeBusyStatus;
    for (const Logic::Entities::CoworkingEvent *event : events) {
        // With both ends included, two bookings meeting at 10:00 both cover 10:00, and the earlier
        // one in the list wins. The result therefore depends on the order of events.
        if (!event || event->start() > now || event->end() < now || event->isCancelled())
            continue;
        const QString text = event->resourceLFBStatus();
        // An event without the room's record has no free/busy of the room.
        if (text == QLatin1String(Logic::Entities::CoworkingEvent::unknownStatus))
            return palette.meetingRoomNoData;
        bool known = false;
        // The status must match an enum key exactly, case included. On a miss known stays false
        // and the returned value is not used.
        const int status = QMetaEnum::fromType<Status::Enum>().keyToValue(text.toLatin1().constData(), &known);
        if (!known && firstUnknownStatus(text))
            qCCritical(lcCoworkingControl) << "Unknown free/busy status" << text;
        // Minus one sends an unrecognised text to the default branch.
        switch (known ? status : -1) {
        case Status::Free:
            return palette.meetingRoomFree;
        case Status::Tentative:
            return palette.meetingRoomTentative;
        case Status::Busy:
        case Status::OOF:
        case Status::WorkingElsewhere:
            return palette.meetingRoomBusy;
        case Status::NoData:
            return palette.meetingRoomNoData;
        default:
            return palette.meetingRoomUnknown;
        }
    }
    return palette.meetingRoomFree;
}

void CoworkingResControl::setupParts()
{
    showPart('S');
    overlayPart('S');
    // Flat colour: the status must read the same under the scene's light.
    if (MnemoSurface *surface = part('S'))
        surface->lit = false;
}

void CoworkingResControl::bindEquipment()
{
    MnemoControlTemplate::bindEquipment();
    // Binding can run again without an unbind, so the old links go first. Left in place, one
    // failure would open two message bars.
    for (const QMetaObject::Connection &link : qAsConst(m_links))
        disconnect(link);
    m_links.clear();
    if (auto *resource = equipment()) {
        using R = Logic::Entities::CoworkingResObject;
        m_links << connect(resource, &R::eventsChanged, this, &MnemoControl::setChanged)
                << connect(resource, &R::validChanged, this, &MnemoControl::setChanged)
                << connect(resource, &R::tickChanged, this, &MnemoControl::setChanged)
                << connect(resource, &R::operationFailed, this, [](const QString &operation, const QString &error) {
                       // Outlives the booking bar, which closes as the resource turns invalid.
                       openModalBar(QLatin1String(messageBarName),
                                    {{QStringLiteral("message"), coworkingFailureText(operation, error)}});
                   });
    }
    setChanged();
}

void CoworkingResControl::unbindEquipment()
{
    for (const QMetaObject::Connection &link : qAsConst(m_links))
        disconnect(link);
    m_links.clear();
    MnemoControlTemplate::unbindEquipment();
}

void CoworkingResControl::updateOpacity()
{
    // Invisible until coworking is shown alone.
    float value = 0.0f;
    // When layerFade returns false the opacity stays as it was; the initial 0 is not applied.
    if (layerFade(exclusiveSteps, true, &value))
        setOpacity(value);
}

void CoworkingResControl::tap(int part)
{
    Q_UNUSED(part)
    if (!equipment() || !valid())
        return;
    openModalBar(QLatin1String(barName), {{QStringLiteral("object"), barObject(equipment())}});
}

void CoworkingResControl::updateColors()
{
    // The base runs first so that the colours written below are the ones that remain.
    MnemoControl::updateColors();
    MnemoSurface *surface = part('S');
    if (!surface || !equipment())
        return;
    surface->lit = false;
    if (valid()) {
        const QColor colour = coworkingStatusColor(equipment()->events(), equipment()->currentLocalDateTime(),
                                                   coworkingPalette());
        surface->fill = colour;
        surface->edge = colour;
        return;
    }
    const Logic::LightingSubgineryColors &lighting = lightingPalette();
    QColor edge = lighting.lightInvalid;
    // The alpha follows the scene clock within a 1500 ms period: 0 at the start, 0.5 at 750 ms,
    // nearly 1 at 1499 ms, then 0 again. Each pass requests the next one through setChanged, so
    // the pulse runs until the resource is valid and the branch above returns first.
    edge.setAlphaF(double(sceneClockMs.load() % 1500) / 1500.0);
    surface->edge = edge;
    surface->fill = lighting.dimmingLightInvisible;
    surface->lineWidthFactor = float(lighting.dimmingLightBorderThickness);
    // The edge fades in again over every period.
    setChanged();
}

} // namespace Quor::Ferlo::Engine::Controls
