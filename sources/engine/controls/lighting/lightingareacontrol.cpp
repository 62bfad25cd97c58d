/*
 * Represents a lighting area on the scene: it groups the area's lamps and sensors, colours its
 * marker and graph, switches it on a tap and opens its bar on a long press. collectMembers() has
 * to run before bindEquipment(), which connects only the lamps already gathered. While the area
 * bar is open, m_bar is set, the members are highlighted and in full-screen mode, and the area is
 * paused; barClosed() undoes all of that. State and layer changes arrive through the connections
 * made on binding and lead to updateVisible(), while updateColors() works out the colours at each
 * repaint.
 */
#include "engine/controls/lighting/lightingareacontrol.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/controls/lighting/lampopeners.h"
#include "engine/controls/lighting/lightcontrols.h"
#include "engine/controls/lighting/lightingcolors.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemograph.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/entities/lighting/rgbwlightobject.h"
#include "logic/entities/lighting/tunablewhitelightobject.h"
#include "logic/entities/project.h"
#include "logic/skin.h"
#include "system/coreoptions.h"

#include <QQuickItem>

namespace Quor::Ferlo::Engine::Controls {

using Logic::Entities::LightingAreaObject;

// longPress() chooses between the two bars: this one with the V5 interface, the confirmation one
// otherwise.
const QString LightingAreaControl::areaBarName = QStringLiteral("Classic/Subginery/Lighting/ModalBars/LightAreaBarv5");
const QString LightingAreaControl::confirmBarName =
    QStringLiteral("Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar");

namespace {

// Without an options instance the answer is false, so updateColors() then shows the graph only for
// an active control.
bool areasEverywhere()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    return options && options->laEweryWhere();
}

// The lighting subginery's state: the first of the root UI control's.
SubgineryState *lightingState()
{
    // The result is null when there is no root control, so callers check it before use.
    const RootUIControl *root = RootUIControl::instance();
    return root ? root->subgStates().at(int(Bam::SubgineryType::Lighting)) : nullptr;
}

// Calls f with the live object of a lamp that has a level (dimming,
// tunable-white, RGBW, RGB); false for the other kinds. RGBW is asked
// before RGB, so that it stays right should one kind derive from the other.
template<typename Control, typename F>
bool withObjectOf(BaseLightControl *lamp, F &f)
{
    // Either step can fail: the lamp may be of another class, or its equipment may be gone or of
    // another type. The result tells whether f ran, which lets withDimmable() stop at the first
    // match.
    auto *control = qobject_cast<Control *>(lamp);
    auto *object = control ? control->object() : nullptr;
    if (object)
        f(*object);
    return object != nullptr;
}

template<typename F>
bool withDimmable(BaseLightControl *lamp, F &&f)
{
    // The || chain stops at the first success, so f runs at most once per lamp. It is handed on as
    // an lvalue because up to four attempts share it.
    return withObjectOf<DimmingLightControl>(lamp, f) || withObjectOf<TunableWhiteLightControl>(lamp, f)
           || withObjectOf<RgbwLightControl>(lamp, f) || withObjectOf<RgbLightControl>(lamp, f);
}

} // namespace

LightingAreaControl::LightingAreaControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
    // Connected here and not in bindEquipment(), so that unbinding does not cut it. A switch of
    // interface version rebuilds the parts for as long as this control lives.
    if (System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::interfaceV5Changed, this, &LightingAreaControl::registerSurfaces);
}

LightingAreaControl::~LightingAreaControl()
{
    // Normally the unbinding closed it; a bar must not outlive its control.
    if (ModalBar *open = m_bar.data()) {
        // Disconnecting comes before close(), so that the closed signal cannot call barClosed() on
        // an object that is being destroyed.
        disconnect(open, nullptr, this, nullptr);
        m_bar = nullptr;
        open->close();
    }
}

// Walks the model's controls once and files each under the first id set that contains it: lamps,
// then light sensors, then presence sensors. An id listed as a lamp is not tried as a sensor, even
// if the cast fails. The lists are appended to without being cleared here, so a repeated call
// would enter the members twice.
void LightingAreaControl::collectMembers()
{
    const LightingAreaObject *area = equipment();
    const MnemoModel *owner = model();
    if (!area || !owner)
        return;
    m_lightControls.reserve(area->lightEngineryIds().size());
    m_lightSensorControls.reserve(area->lightSensorEngineryIds().size());
    m_presenceSensorControls.reserve(area->presenceSensorEngineryIds().size());
    const int id = devId();
    for (MnemoControl *control : owner->controls()) {
        const int d = control->devId();
        // A control of another class than its kind's is skipped.
        if (area->lightEngineryIds().contains(d)) {
            if (auto *lamp = qobject_cast<BaseLightControl *>(control)) {
                lamp->setAreaId(id);
                m_lightControls.append(lamp);
            }
        } else if (area->lightSensorEngineryIds().contains(d)) {
            if (auto *sensor = qobject_cast<LightSensorControl *>(control)) {
                sensor->setAreaId(id);
                m_lightSensorControls.append(sensor);
            }
        } else if (area->presenceSensorEngineryIds().contains(d)) {
            if (auto *sensor = qobject_cast<PresenceSensorControl *>(control)) {
                sensor->setAreaId(id);
                m_presenceSensorControls.append(sensor);
            }
        }
    }
}

// Returns the lamps only; the sensors are left out. The range constructor converts each lamp
// pointer to its MnemoControl base.
std::vector<MnemoControl *> LightingAreaControl::memberControls() const
{
    return std::vector<MnemoControl *>(m_lightControls.cbegin(), m_lightControls.cend());
}

// The signal is sent only on a real change, but the flag is passed to the members on every call,
// so a member that was out of step is brought back in line.
void LightingAreaControl::setAreaFullScreen(bool on)
{
    if (on != m_fullScreen) {
        m_fullScreen = on;
        emit fullScreenModeChanged();
    }
    for (BaseLightControl *lamp : qAsConst(m_lightControls))
        lamp->setAreaFullScreen(on);
    for (LightSensorControl *sensor : qAsConst(m_lightSensorControls))
        sensor->setAreaFullScreen(on);
    for (PresenceSensorControl *sensor : qAsConst(m_presenceSensorControls))
        sensor->setAreaFullScreen(on);
}

bool LightingAreaControl::isAreaLayer() const
{
    const SubgineryState *state = lightingState();
    return state && state->state() == SubgineryState::MONOPOLY && state->layer() == SubgineryState::LightingAreas;
}

bool LightingAreaControl::isGraphView() const
{
    const SubgineryState *state = lightingState();
    // m_fullScreen is part of the test because opening the area bar sets it: the graph view ends
    // while the bar is up, although the subginery is still EXPANDED.
    return state && state->state() == SubgineryState::EXPANDED && !m_fullScreen;
}

void LightingAreaControl::setupParts()
{
    showPart('S');
    overlayPart('C');
    overlayPart('S');
}

// The old parts are cleared first so that a second run does not add to them. updateVisible() has
// to follow setupParts(), since the new surfaces need their draw flags set.
void LightingAreaControl::registerSurfaces()
{
    clearParts();
    clearOverlayParts();
    setupParts();
    updateVisible();
    setChanged();
}

void LightingAreaControl::updateVisible()
{
    const bool graphView = isGraphView();
    const bool areaLayer = isAreaLayer();
    // With the V5 interface both the expanded overview and the area layer count as full screen;
    // without it only the area layer does.
    setFullScreenMode(System::CoreOptions::currentInterfaceV5() ? graphView || areaLayer : areaLayer);
    // In the overview only the graph shows; the marker answers no tap there.
    const bool pickable = active() && !graphView;
    for (const char key : {'S', 'C'}) {
        if (MnemoSurface *surface = part(key))
            surface->setDrawFlag(pickable);
    }
}

// Gives a trapezoid over one period: up for 100 ms, full for 100 ms, down for 100 ms, then 0 for
// the rest. For example, g = 50 gives 0.5, 150 gives 1.0, 250 gives 0.5 and 400 gives 0.0.
double LightingAreaControl::pauseFlash(qint64 sceneMs)
{
    // The remainder of a negative number is negative in C++, so the period is added and the
    // remainder taken again. A time of -50 thus lands 50 ms before the end of the period instead
    // of below 0.
    const qint64 g = ((sceneMs % flashPeriodMs) + flashPeriodMs) % flashPeriodMs;
    if (g <= 100)
        return double(g) / 100.0;
    if (g <= 200)
        return 1.0;
    if (g <= 300)
        return 1.0 - double(g - 200) / 100.0;
    return 0.0;
}

void LightingAreaControl::updateColors()
{
    const Logic::LightingSubgineryColors &colours = lightingPalette();
    const bool shownHere = areasEverywhere() || active();
    // The base painting goes first, because what follows replaces parts of its result.
    MnemoControl::updateColors();
    LightingAreaObject *area = equipment();
    // The clock is read once, so the graph's flash and the invalid edge in one repaint are based
    // on the same moment.
    const qint64 t = sceneClockMs.load();
    const bool on = area && area->on()->value().toBool();
    const std::shared_ptr<MnemoGraph> graphOfArea = graph();

    if (graphOfArea && System::CoreOptions::currentInterfaceV5()) {
        // Starting from transparent means that a graph which no longer meets the conditions loses
        // the colour of an earlier repaint.
        QColor colour(Qt::transparent);
        if (valid() && shownHere && isGraphView()) {
            if (area->pause()->value().toBool()) {
                colour = LightingColors::mix(colours.lightingAreaGraphIsOn, colours.lightingAreaGraphIsOff,
                                             pauseFlash(t));
                setChanged(); // keeps flashing
            } else {
                colour = on ? colours.lightingAreaGraphIsOn : colours.lightingAreaGraphIsOff;
            }
        }
        graphOfArea->colour = colour;
    }

    MnemoSurface *marker = part('S');
    if (!marker)
        return;
    // Outside the area layer the marker is only painted in the invisible colour. Its draw flag is
    // left to updateVisible(), which decides it by other conditions.
    if (!isAreaLayer()) {
        marker->fill = colours.switchingLightInvisible;
        marker->edge = colours.switchingLightInvisible;
    } else if (valid()) {
        marker->fill = on ? colours.lightingAreaFill : colours.switchingLightInvisible;
        if (isPressed()) {
            marker->edge = colours.lightingAreaBorderPressed;
            marker->lineWidthFactor = float(colours.lightingAreaBorderThicknessPressed);
        } else {
            marker->edge = colours.lightingAreaBorder;
            marker->lineWidthFactor = float(colours.lightingAreaBorderThickness);
        }
    } else {
        // An invalid area shows an edge whose alpha changes with time, and its graph takes the
        // same colour, replacing the transparent one set above. setChanged() asks for the next
        // repaint; without it the edge would stand still.
        QColor edge = colours.lightInvalid;
        edge.setAlphaF(LightingColors::invalidEdgeAlpha(t));
        marker->edge = edge;
        marker->fill = colours.switchingLightInvisible;
        if (graphOfArea)
            graphOfArea->colour = edge;
        setChanged();
    }
}

void LightingAreaControl::tap(int part)
{
    Q_UNUSED(part)
    LightingAreaObject *area = equipment();
    // A tap does nothing while the area is being configured or is invalid; a long press still
    // reaches the inspector while configuring.
    if (configState() != 0 || !valid() || !area)
        return;
    // The new state is the opposite of value(). If that holds nothing yet, toBool() gives false
    // and the tap switches the area on.
    area->on()->setValue(!area->on()->value().toBool());
}

void LightingAreaControl::longPress(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Q_UNUSED(pos)
    if (configState() != 0) {
        openInspector();
        return;
    }
    // A set m_bar means the area bar is already up; a second one would overwrite the pointer that
    // barClosed() needs for its clean-up.
    if (!valid() || m_bar)
        return;
    if (System::CoreOptions::currentInterfaceV5()) {
        if (Mnemo *mnemo = scene())
            emit mnemo->releaseInput();
        openAreaBar();
        return;
    }
    openConfirmBar();
}

void LightingAreaControl::openInspector()
{
    // The qualification selects the free function. Unqualified, the name would find this class's
    // own openInspector(), which takes no argument.
    Controls::openInspector(devId());
}

void LightingAreaControl::openConfirmBar()
{
    LightingAreaObject *area = equipment();
    RootUIControl *root = RootUIControl::instance();
    if (!area || !root)
        return;
    // The cast to uint keeps the message to a whole number; the stored luminosity itself is
    // untouched.
    const QString text = Langpack::textOf("engineryLightingAreaSaveTarLum").arg(uint(area->luminosity()->stored().value));
    ModalBar *confirm = root->createBar(confirmBarName, {{QStringLiteral("message"), text}});
    if (!confirm)
        return;
    // Connected by signature text, so barDone must remain a slot taking a QVariant. A renamed slot
    // would still compile and fail only at run time.
    connect(confirm, SIGNAL(done(QVariant)), this, SLOT(barDone(QVariant)));
    confirm->open();
}

// A result that reads as false saves nothing. The equipment is fetched again because it may have
// gone while the question was open.
void LightingAreaControl::barDone(const QVariant &res)
{
    if (LightingAreaObject *area = equipment(); area && res.toBool())
        area->saveCurrentLuminocity();
}

// The control's own name wins, then the name of the current location. If any link in the chain to
// the location is missing, the name is empty.
QString LightingAreaControl::areaName() const
{
    if (!objectName().isEmpty())
        return objectName();
    const RootUIControl *root = RootUIControl::instance();
    const Logic::Entities::Project *project = root ? root->project() : nullptr;
    const Logic::Entities::ILocation *location = project ? project->location(root->currentLocId()) : nullptr;
    return location ? location->objectName() : QString();
}

void LightingAreaControl::openAreaBar()
{
    LightingAreaObject *area = equipment();
    Mnemo *mnemo = scene();
    RootUIControl *root = RootUIControl::instance();
    if (!area || !root)
        return;
    const QVariantMap options{
        {QStringLiteral("control"), QVariant::fromValue<QObject *>(this)},
        {QStringLiteral("object"), QVariant::fromValue<QObject *>(area)},
        {QStringLiteral("areaName"), areaName()},
    };
    // The bar first: one that cannot be made leaves the scene as it looks
    // and nothing paused.
    m_bar = makeModalBar(areaBarName, options, QStringLiteral("Lighting area %1").arg(devId()));
    if (!m_bar)
        return;
    if (mnemo)
        darkenSceneForBar(*mnemo);
    // Connected before open(), so that even a bar closed at once is followed by the clean-up in
    // barClosed().
    connect(m_bar.data(), &ModalBar::closed, this, &LightingAreaControl::barClosed);
    highlightMembers();
    // Ends the graph view for this area and passes the mode on to its members. Together with the
    // pause on the next line it is reversed in barClosed(), so anything added here needs its
    // counterpart there.
    setAreaFullScreen(true);
    area->setPause(true);
    m_bar->open();
    // Needs m_bar, because the average is written straight into the bar's slider.
    calcAverageLight();
    setChanged();
}

void LightingAreaControl::highlightMembers()
{
    const LightingAreaObject *area = equipment();
    Mnemo *mnemo = scene();
    if (!m_bar || !area || !mnemo)
        return;
    // The ids are gathered in a local copy, so uniting the sensors into it leaves the area's own
    // set of lamps alone. The area's id is added so that its marker is highlighted with its
    // members.
    QSet<qint32> ids = area->lightEngineryIds();
    ids.unite(area->lightSensorEngineryIds());
    ids.unite(area->presenceSensorEngineryIds());
    ids.insert(devId());
    mnemo->setHighlightControls(ids);
    if (const MnemoModel *owner = model())
        mnemo->boundToControl(owner->id(), devId(), 'S');
}

void LightingAreaControl::barClosed()
{
    // Makes a second call harmless: unbindEquipment() calls this directly, while normally the
    // bar's closed signal does.
    if (!m_bar)
        return;
    if (LightingAreaObject *area = equipment())
        area->setPause(false);
    // The bar is let go before the scene is restored, so nothing it still emits comes back here,
    // and calcAverageLight() returns early from now on.
    disconnect(m_bar.data(), nullptr, this, nullptr);
    m_bar = nullptr;
    Mnemo *mnemo = scene();
    if (mnemo) {
        mnemo->setHighlightControls({});
        restoreSceneAfterBar(*mnemo);
    }
    setAreaFullScreen(false);
    if (mnemo)
        mnemo->animator()->resetArrangement(true);
    // The arrangement is reset after the full-screen flag has been taken off this control and its
    // members.
    setChanged();
}

// Shows the mean level of the dimmable lamps on the bar's slider. The division is between
// integers, so levels 50 and 75 give 125 / 2 = 62. Lamps of other kinds are not counted, and with
// no dimmable lamp the slider goes to 0.
void LightingAreaControl::calcAverageLight()
{
    if (!m_bar)
        return;
    auto *dimmer = m_bar->property("dimSlider").value<QQuickItem *>();
    if (!dimmer)
        return;
    int sum = 0;
    int count = 0;
    // Iterates over a cheap shared copy, so the loop stays valid if the member list changes
    // meanwhile.
    const QVector<BaseLightControl *> lamps = m_lightControls;
    for (BaseLightControl *lamp : lamps) {
        if (!lamp)
            continue;
        withDimmable(lamp, [&](auto &object) {
            bool ok = false;
            const int level = object.level()->value().toInt(&ok);
            // A level that cannot be read as a number adds 0 but is still counted, so 80 and one
            // unreadable level average to 40.
            sum += ok ? level : 0;
            ++count;
        });
    }
    dimmer->setProperty("value", count > 0 ? sum / count : 0);
}

// Gives the dimmable lamps the same level and leaves the others as they are. The level must not be
// negative: the cast to uint would turn -1 into a huge value.
void LightingAreaControl::setDimValues(int level)
{
    for (BaseLightControl *lamp : qAsConst(m_lightControls)) {
        if (lamp)
            withDimmable(lamp, [level](auto &object) { object.setLevel(uint(level), true); });
    }
}

// Selection is by isDali() and not by lamp class, so a DALI lamp without a level of its own is
// included too.
void LightingAreaControl::saveDaliMin(int percent)
{
    for (BaseLightControl *lamp : qAsConst(m_lightControls)) {
        if (lamp && lamp->isDali())
            lamp->setDaliMin(percent);
    }
}

// Picks the lamps in the same way as saveDaliMin().
void LightingAreaControl::saveDaliMax(int percent)
{
    for (BaseLightControl *lamp : qAsConst(m_lightControls)) {
        if (lamp && lamp->isDali())
            lamp->setDaliMax(percent);
    }
}

void LightingAreaControl::bindEquipment()
{
    MnemoControl::bindEquipment();
    // Kept in m_connections with those below, so that unbindEquipment() can cut them and a later
    // binding does not connect twice.
    m_connections.push_back(
        connect(this, &LightingAreaControl::fullScreenModeChanged, this, &LightingAreaControl::updateVisible));
    if (SubgineryState *state = lightingState()) {
        m_connections.push_back(connect(state, &SubgineryState::stateChanged, this, &LightingAreaControl::updateVisible));
        m_connections.push_back(connect(state, &SubgineryState::layerChanged, this, &LightingAreaControl::updateVisible));
    }
    // The graph's colour follows the preference.
    if (System::CoreOptions *options = System::CoreOptions::instance())
        m_connections.push_back(connect(options, &System::CoreOptions::laEweryWhereChanged, this, &MnemoControl::setChanged));
    // A change of any member lamp refreshes the slider average. With no bar open
    // calcAverageLight() returns at once, so the connections can stay for the whole binding.
    for (BaseLightControl *lamp : qAsConst(m_lightControls)) {
        if (Logic::Entities::EngineryShell *shell = lamp ? lamp->equipment() : nullptr)
            m_connections.push_back(connect(shell, &Logic::Entities::IEquipment::stateChanged, this,
                                            &LightingAreaControl::calcAverageLight));
    }
    // Done last: it builds the parts and applies the current state and layer, whose earlier
    // changes sent no signal to this control.
    registerSurfaces();
}

void LightingAreaControl::unbindEquipment()
{
    // Leaving the location (or the project) ends the area's bar first.
    if (ModalBar *open = m_bar.data()) {
        // Called directly and ahead of close(), while the area object can still be reached to end
        // the pause. It clears m_bar, which is why the bar is held in a local pointer for the
        // close() that follows.
        barClosed();
        open->close();
    }
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    MnemoControl::unbindEquipment();
}

} // namespace Quor::Ferlo::Engine::Controls
