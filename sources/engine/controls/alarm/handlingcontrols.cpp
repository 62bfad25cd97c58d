/*
 * Connects door phone and camera markers to the modal bars that serve them. A door phone's event
 * or a tap leads to openBar, which makes or raises one bar and feeds it the call state through
 * sipState; the bar's signals come back to slots that act on the equipment, and closing the bar
 * ends in dropBar. A camera tap starts a flight of the scene and leaves a pending connection
 * behind; openViewer runs when the flight stops, and a change of location cancels it. Both
 * controls take their colours from the skin's handling palette.
 */
#include "engine/controls/alarm/handlingcontrols.h"

#include "bam/location.h"
#include "bam/projectindex.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/ferloui.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/arrangement.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/media/handlingobject.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// The reference points into the current skin, or into a default palette built once on first use
// when there is no skin. Callers read from it at once and do not keep it.
const Logic::HandlingSubgineryColors &handlingPalette()
{
    static const Logic::HandlingSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->handling : defaults;
}

// A part the control does not have is skipped, so colours can be set on a control that made no
// parts, such as the door phone.
void fillHandlingPart(MnemoControl &control, char key, const QColor &colour)
{
    if (MnemoSurface *surface = control.part(key))
        surface->fill = colour;
}

} // namespace

DoorPhoneControl::DoorPhoneControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

ModalBar *DoorPhoneControl::bar() const
{
    return m_bar;
}

int DoorPhoneControl::callState() const
{
    const Logic::Entities::DoorPhoneObject *phone = equipment();
    return phone ? phone->state() : Logic::Entities::DoorPhoneObject::Unknown;
}

void DoorPhoneControl::bindEquipment()
{
    // The base binds first; a control without a door phone then stays bound but gets no
    // connections. The handles are kept so that unbindEquipment can remove exactly these two.
    MnemoControl::bindEquipment();
    Logic::Entities::DoorPhoneObject *phone = equipment();
    if (!phone)
        return;
    using Phone = Logic::Entities::DoorPhoneObject;
    m_phoneConnections = {connect(phone, &Phone::mgsAccepted, this, &DoorPhoneControl::openBar),
                          connect(phone, &Phone::stateChanged, this, &DoorPhoneControl::callStateChanged)};
    // The user opened the ringing door phone's event before the scene
    // showed it: answer that now.
    if (phone->state() == Phone::Incoming && phone->isMessageNavigated()) {
        openBar();
        phone->kavitate();
        // Clears the mark that was just acted on, so that binding the same door phone again while
        // it still rings does not open the bar a second time.
        phone->clearMessageNavigated();
    }
}

void DoorPhoneControl::unbindEquipment()
{
    // Only the connections to the door phone go here. Those to an open bar are held in their own
    // list and last until dropBar.
    for (const QMetaObject::Connection &connection : qAsConst(m_phoneConnections))
        disconnect(connection);
    m_phoneConnections.clear();
    MnemoControl::unbindEquipment();
}

void DoorPhoneControl::openBar()
{
    qDebug() << "DoorPhoneObject::messageAccepted";
    Logic::Entities::DoorPhoneObject *phone = equipment();
    if (!phone)
        return;
    // m_bar decides between the two ways: null makes a bar and wires it, otherwise the existing
    // one is reused with the connections it has. Either way the properties below are set again
    // from the door phone.
    if (!m_bar) {
        RootUIControl *root = RootUIControl::instance();
        ModalBar *bar = root ? root->createBar(QString::fromLatin1(barName), QVariantMap()) : nullptr;
        if (!bar) {
            // m_bar is still null at this point, so the next event or tap tries again from the
            // start.
            qDebug() << "Door phone" << devId() << ": the door-phone bar could not be made";
            return;
        }
        m_bar = bar;
        // The SIGNAL and SLOT forms are matched by name and signature at run time, so renaming
        // answer, pass, mute or sipState on either side still compiles but breaks the link.
        m_barConnections = {
            connect(bar, SIGNAL(answer()), this, SLOT(acceptCall())),
            connect(bar, &ModalBar::closed, this, &DoorPhoneControl::closed),
            connect(bar, SIGNAL(pass()), this, SLOT(pass())),
            connect(bar, SIGNAL(mute()), this, SLOT(mute())),
            connect(this, SIGNAL(sipState(int)), bar, SIGNAL(sipState(int))),
        };
    } else if (QQuickItem *parent = m_bar->parentItem()) {
        // A second event while the bar is open: the same bar, on top.
        const QList<QQuickItem *> siblings = parent->childItems();
        // The child list includes the bar itself, and an item cannot be stacked after itself,
        // hence the test for being last already.
        if (!siblings.isEmpty() && siblings.last() != m_bar)
            m_bar->stackAfter(siblings.last());
    }
    qDebug() << "openbar state: " << phone->state();
    m_bar->setProperty("hasDtfm", !phone->dtmfCommands().isEmpty());
    m_bar->setProperty("url", phone->videoUrl());
    m_bar->setProperty("codec", phone->videoCodec());
    // Sent after the connections are made and before the bar opens, so that a new bar starts with
    // the present call state instead of waiting for the next change.
    emit sipState(phone->state());
    m_bar->open();
}

void DoorPhoneControl::dropBar()
{
    // Lets go of the bar without closing or deleting it. With m_bar null, the next openBar makes a
    // new one.
    for (const QMetaObject::Connection &connection : qAsConst(m_barConnections))
        disconnect(connection);
    m_barConnections.clear();
    m_bar.clear();
}

void DoorPhoneControl::closed()
{
    Logic::Entities::DoorPhoneObject *phone = equipment();
    // Only a connected call is hung up; a bar closed while the door phone still rings just has the
    // ring stopped below. The hang-up comes before dropBar, the ring stop after it, when the bar
    // no longer hears state changes.
    if (phone && phone->state() == Logic::Entities::DoorPhoneObject::Connected)
        phone->closeCall();
    dropBar();
    if (phone)
        phone->stopRing();
}

void DoorPhoneControl::acceptCall()
{
    if (Logic::Entities::DoorPhoneObject *phone = equipment())
        phone->acceptCall();
}

void DoorPhoneControl::closeCall()
{
    if (Logic::Entities::DoorPhoneObject *phone = equipment())
        phone->closeCall();
}

void DoorPhoneControl::pass()
{
    if (Logic::Entities::DoorPhoneObject *phone = equipment())
        phone->pass();
}

void DoorPhoneControl::mute()
{
    if (Logic::Entities::DoorPhoneObject *phone = equipment())
        phone->mute();
}

void DoorPhoneControl::callStateChanged()
{
    emit sipState(callState());
}

void DoorPhoneControl::tap(int part)
{
    Q_UNUSED(part)
    Logic::Entities::DoorPhoneObject *phone = equipment();
    if (!phone)
        return;
    // openBar sends the state again, read after kavitate, so an open bar ends up with the later
    // value.
    emit sipState(phone->state());
    phone->kavitate();
    openBar();
}

void DoorPhoneControl::updateColors()
{
    const Logic::HandlingSubgineryColors &handling = handlingPalette();
    const bool isValid = valid();
    fillHandlingPart(*this, 'Z', isValid ? handling.doorPhoneBeam : handling.doorPhoneInvalid);
    fillHandlingPart(*this, 'F', isValid ? handling.doorPhoneFrame : handling.doorPhoneInvalid);
    MnemoControl::updateColors();
}

CameraControl::CameraControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

void CameraControl::setupParts()
{
    showPart('F');
    showPart('Z');
    overlayPart('F');
    overlayPart('Z');
    overlayPart('C');
    // Both drawn parts write depth; 'C' is left out because it is only there to answer taps.
    for (char key : {'F', 'Z'}) {
        if (MnemoSurface *surface = part(key))
            surface->depthWrite = true;
    }
}

void CameraControl::updateColors()
{
    const Logic::HandlingSubgineryColors &handling = handlingPalette();
    fillHandlingPart(*this, 'F', handling.cameraFrame);
    fillHandlingPart(*this, 'Z', handling.cameraBeam);
    MnemoControl::updateColors();
}

void CameraControl::tap(int part)
{
    Q_UNUSED(part)
    const QuorView *view = QuorView::instance();
    const Logic::LKiroUISession *session = view ? view->session() : nullptr;
    // Held for the call: a reload must not free the index under us.
    const QSharedPointer<Bam::ProjectIndex> index = session ? session->index() : QSharedPointer<Bam::ProjectIndex>();
    RootUIControl *root = RootUIControl::instance();
    const MnemoModel *owner = model();
    Mnemo *mnemo = scene();
    if (!index || !root || !owner || !mnemo)
        return;
    // The view is looked up by device, current location and scene model together, so one camera
    // can have different views in different places. Without a view bound here the tap ends and no
    // viewer opens.
    const Bam::Control *bound = index->valueForPair(devId(), root->currentLocId(), owner->id());
    if (!bound || !bound->controlArrangement)
        return;
    MnemoAnimator *animator = mnemo->animator();
    // A second tap during the flight keeps the first pair of connections, so the viewer opens
    // once. They are made before the arrangement is set, so that a stop signalled inside that call
    // is not missed; openViewer has then cleared the handle, and the direct call below returns at
    // once.
    if (!m_pendingViewer) {
        m_pendingViewer = connect(animator, &MnemoAnimator::stopped, this, &CameraControl::openViewer);
        m_pendingLocation = connect(root, &RootUIControl::currentLocIdChanged, this, &CameraControl::dropPendingViewer);
    }
    animator->setArrangement(Logic::Entities::Arrangement(bound->controlArrangement.constData()), true);
    // Already there, or moves that jump: no flight will end.
    if (!animator->running())
        openViewer();
}

void CameraControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(pos)
    tap(part);
}

void CameraControl::dropPendingViewer()
{
    // m_pendingViewer doubles as the flag that a viewer is due: tap and openViewer both test it,
    // so it is reset along with the disconnect.
    disconnect(m_pendingViewer);
    disconnect(m_pendingLocation);
    m_pendingViewer = {};
    m_pendingLocation = {};
}

std::vector<Logic::Entities::CameraObject *>
CameraControl::locationCameras(const std::vector<Logic::Entities::SubgineryShell *> &groups)
{
    std::vector<Logic::Entities::CameraObject *> cameras;
    for (Logic::Entities::SubgineryShell *group : groups) {
        // Each handling group replaces the list instead of adding to it: with groups of two and
        // then three cameras, the result is the three.
        if (auto *handling = qobject_cast<Logic::Entities::HandlingObject *>(group))
            cameras = handling->cameras();
    }
    return cameras;
}

int CameraControl::cameraIndex(const std::vector<Logic::Entities::CameraObject *> &cameras,
                               const Logic::Entities::CameraObject *camera)
{
    const auto at = std::find(cameras.cbegin(), cameras.cend(), camera);
    // For cameras a, b, c, camera c gives 2. An unknown camera and an empty list both give 0, so
    // the viewer gets no negative index.
    return at == cameras.cend() ? 0 : int(at - cameras.cbegin());
}

void CameraControl::openViewer()
{
    // Reached from the animator's signal and directly from tap; whichever comes second finds
    // nothing pending and leaves.
    if (!m_pendingViewer)
        return;
    dropPendingViewer();
    const Logic::Entities::ILocation *location = currentLocationObject();
    const std::vector<Logic::Entities::CameraObject *> cameras =
        location ? locationCameras(location->subgineries()) : std::vector<Logic::Entities::CameraObject *>();
    // As a list of objects: QML indexes that in a plain property.
    QVariantList list;
    for (Logic::Entities::CameraObject *camera : cameras)
        list << QVariant::fromValue<QObject *>(camera);
    const QVariantMap options{{QStringLiteral("cameras"), list},
                              {QStringLiteral("current"), cameraIndex(cameras, equipment())}};
    // The bar can outlive the scene, so the closing callback holds a guarded pointer and flies
    // back only if the scene still exists.
    QPointer<Mnemo> mnemo = scene();
    openModalBar(QString::fromLatin1(viewerName), options, this, [mnemo] {
        if (mnemo)
            mnemo->animator()->resetArrangement(true);
    });
}

} // namespace Quor::Ferlo::Engine::Controls
