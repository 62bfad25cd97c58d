/*
 * Fills the one-line text of a lighting area's label from the values stored in the area object's
 * channels. The filter setting is consulted in two switches, one that subscribes to channels and
 * one that picks the method writing the line, so a new filter value needs a case in both if its
 * line is to follow changes. After that a channel's change calls its show method directly, which
 * rereads the stored values and sets the whole line again. rebind() starts this chain once the
 * label has an item, and a filter change restarts it from applyFilter().
 */
#include "engine/controls/lighting/lightarealabelcontrol.h"

#include "engine/langpack.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "system/coreoptions.h"

#include <QLocale>

namespace Quor::Ferlo::Engine {

using Logic::Entities::LightingAreaObject;
using System::LightAreaFilter;

namespace {

QString text(const char *key)
{
    return Langpack::textOf(key);
}

// Reals as the shortest text that reads back the same.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

LightAreaFilter::Enum currentFilter()
{
    // Without options the state line is the default, so both switches still agree on a filter.
    const System::CoreOptions *options = System::CoreOptions::instance();
    return options ? options->lightAreaFilter() : LightAreaFilter::State;
}

} // namespace

LightAreaLabelControl::LightAreaLabelControl(QObject *parent, MnemoControl *control)
    : MnemoTextLabelControl(parent, control, unsigned(Bam::SubgineryType::Lighting))
{
    // Made once for the label's lifetime, unlike the filter connection, which rebind() drops and
    // makes again.
    if (System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::interfaceV5Changed, this, &MnemoLabelControl::updateLabel);
}

LightingAreaObject *LightAreaLabelControl::area() const
{
    const MnemoControl *owner = control();
    // Null without an owner and for equipment of another type; the show methods test for it and
    // then leave the text alone.
    return owner ? qobject_cast<LightingAreaObject *>(owner->equipment()) : nullptr;
}

bool LightAreaLabelControl::wantsLabel()
{
    const MnemoControl *owner = control();
    const SubgineryState *state = owner ? owner->subgineryState() : nullptr;
    return state && state->state() == SubgineryState::MONOPOLY && state->layer() == SubgineryState::LightingAreas;
}

void LightAreaLabelControl::rebind()
{
    // Dropped before the item test, so a label without an item stops reacting to the filter, and
    // repeated calls do not stack connections that would run applyFilter() several times per
    // change.
    disconnect(m_filterConnection);
    if (!item())
        return;
    if (System::CoreOptions *options = System::CoreOptions::instance())
        m_filterConnection = connect(options, &System::CoreOptions::lightAreaFilterChanged, this,
                                     &LightAreaLabelControl::applyFilter);
    applyFilter();
}

void LightAreaLabelControl::applyFilter()
{
    // Some paths below set no text (no area, or an unlisted filter value); without this the
    // previous filter's line would stay.
    clearText();
    // A leftover connection would bring back the old line: after a switch from State to
    // Hysteresis, a presence change would still call showState().
    for (const QMetaObject::Connection &connection : m_channelConnections)
        disconnect(connection);
    m_channelConnections.clear();
    LightingAreaObject *object = area();
    if (object) {
        // Binds a channel straight to the method that writes its line, bypassing the filter
        // switch; this holds because the connections are rebuilt whenever the filter changes.
        const auto follow = [this](IStoredChannel *channel, void (LightAreaLabelControl::*line)()) {
            m_channelConnections.push_back(connect(channel, &QMutable::changed, this, line));
        };
        switch (currentFilter()) {
        case LightAreaFilter::State:
            follow(object->presence(), &LightAreaLabelControl::showState);
            follow(object->luminosity(), &LightAreaLabelControl::showState);
            break;
        case LightAreaFilter::TuningType:
            follow(object->tuningType(), &LightAreaLabelControl::showTuningType);
            break;
        case LightAreaFilter::PresenceActions:
            // The casts give the braced list a single element type, without which the loop could
            // not deduce it. A change in any of the six rewrites the whole line.
            for (IStoredChannel *channel :
                 {static_cast<IStoredChannel *>(object->occupancyAction()), static_cast<IStoredChannel *>(object->occupancyLevel()),
                  static_cast<IStoredChannel *>(object->occupancyScene()), static_cast<IStoredChannel *>(object->vacancyAction()),
                  static_cast<IStoredChannel *>(object->vacancyLevel()), static_cast<IStoredChannel *>(object->vacancyScene())})
                follow(channel, &LightAreaLabelControl::showPresenceActions);
            break;
        case LightAreaFilter::TargetLuminocity:
            follow(object->tarLuminosity(), &LightAreaLabelControl::showTargetLuminosity);
            break;
        case LightAreaFilter::Hysteresis:
            follow(object->hysteresis(), &LightAreaLabelControl::showHysteresis);
            break;
        case LightAreaFilter::TuningSpeed:
            follow(object->tuningSpeed(), &LightAreaLabelControl::showTuningSpeed);
            break;
        // Name ends up here: it follows no channel, and its line is written by updateContent()
        // alone.
        default:
            break;
        }
    }
    // The connections report later changes only, so the current values are written once here.
    updateContent();
}

void LightAreaLabelControl::updateContent()
{
    switch (currentFilter()) {
    case LightAreaFilter::State:
        showState();
        break;
    case LightAreaFilter::Name:
        if (const LightingAreaObject *object = area())
            setValue(escaped(object->property("name").toString()));
        break;
    case LightAreaFilter::TuningType:
        showTuningType();
        break;
    case LightAreaFilter::PresenceActions:
        showPresenceActions();
        break;
    case LightAreaFilter::TargetLuminocity:
        showTargetLuminosity();
        break;
    case LightAreaFilter::Hysteresis:
        showHysteresis();
        break;
    case LightAreaFilter::TuningSpeed:
        showTuningSpeed();
        break;
    default:
        break;
    }
}

void LightAreaLabelControl::showLine(const QString &line)
{
    // Escaping happens once, after the pattern is filled, so callers pass raw text.
    setValue(escaped(line));
}

void LightAreaLabelControl::showState()
{
    LightingAreaObject *object = area();
    if (!object)
        return;
    // The two channels are judged separately: a valid true presence with an invalid luminosity
    // gives "on" and "invalid". Both words go into the pattern in a single arg() call, so neither
    // can be mistaken for a placeholder of the other.
    const auto &presence = object->presence()->stored();
    const auto &luminosity = object->luminosity()->stored();
    const QString presenceText =
        presence.isValid() ? QString::fromLatin1(presence.value ? "on" : "off") : QStringLiteral("invalid");
    const QString luminosityText = luminosity.isValid() ? QString::number(luminosity.value) : QStringLiteral("invalid");
    showLine(text("engineryLightingAreaStatePattern").arg(presenceText, luminosityText));
}

void LightAreaLabelControl::showTuningType()
{
    LightingAreaObject *object = area();
    if (!object)
        return;
    const auto &tuning = object->tuningType()->stored();
    // An invalid value replaces the whole line with the bare word, without the translated pattern
    // around it.
    if (tuning.isInvalid()) {
        showLine(QStringLiteral("invalid"));
        return;
    }
    // Stays in force for values outside 0 to 3: 2 selects the luminosity key, 7 keeps this one.
    // The key's text is looked up first and then placed into the pattern.
    const char *key = "enumEngineryLightingAreaTuningTypeUnknown";
    switch (int(tuning.value)) {
    case 0: key = "enumEngineryLightingAreaTuningTypeCombo"; break;
    case 1: key = "enumEngineryLightingAreaTuningTypePresence"; break;
    case 2: key = "enumEngineryLightingAreaTuningTypeLuminosity"; break;
    case 3: key = "enumEngineryLightingAreaTuningTypeIdle"; break;
    default: break;
    }
    showLine(text("engineryLightingAreaTuningTypePattern").arg(text(key)));
}

void LightAreaLabelControl::showTargetLuminosity()
{
    if (LightingAreaObject *object = area())
        showLine(text("engineryLightingAreaTargetLuminosityPattern").arg(uint(object->tarLuminosity()->stored().value)));
}

void LightAreaLabelControl::showHysteresis()
{
    if (LightingAreaObject *object = area())
        showLine(text("engineryLightingAreaHysteresisPattern").arg(uint(object->hysteresis()->stored().value)));
}

void LightAreaLabelControl::showTuningSpeed()
{
    // Kept as a real, unlike the two lines above: 0.1 prints as "0.1".
    if (LightingAreaObject *object = area())
        showLine(text("engineryLightingAreaTuningSpeedPattern").arg(shortest(object->tuningSpeed()->stored().value)));
}

void LightAreaLabelControl::showPresenceActions()
{
    LightingAreaObject *object = area();
    if (!object)
        return;
    // Level and scene are both handed over regardless of the action; the text functions pick the
    // one that applies. Occupancy fills the pattern's first place, vacancy its second.
    const QString occupancy = occupancyText(int(object->occupancyAction()->stored().value),
                                            object->occupancyLevel()->stored().value,
                                            object->occupancyScene()->stored().value);
    const QString vacancy = vacancyText(int(object->vacancyAction()->stored().value),
                                        object->vacancyLevel()->stored().value,
                                        object->vacancyScene()->stored().value);
    showLine(text("engineryLightingAreaPresenceActionsPattern").arg(occupancy, vacancy));
}

// The codes differ from the vacancy ones: 2 means a level here but a scene there, so the two
// functions cannot stand in for each other.
QString LightAreaLabelControl::occupancyActionText(int action)
{
    switch (action) {
    case 0: return text("bamEngineryLightingAreaOccupancyActionLastLevel");
    case 1: return text("bamEngineryLightingAreaOccupancyActionMaxLevel");
    case 2: return text("bamEngineryLightingAreaOccupancyActionLevel");
    case 3: return text("bamEngineryLightingAreaOccupancyActionScene");
    default: return QStringLiteral("Invalid");
    }
}

QString LightAreaLabelControl::vacancyActionText(int action)
{
    switch (action) {
    case 0: return text("bamEngineryLightingAreaVacancyActionMinLevel");
    case 1: return text("bamEngineryLightingAreaVacancyActionLevel");
    case 2: return text("bamEngineryLightingAreaVacancyActionScene");
    case 3: return text("bamEngineryLightingAreaVacancyActionOff");
    default: return QStringLiteral("Invalid");
    }
}

// The codes tested here must match those of occupancyActionText(). Action 2 with level 37.5 and
// scene 4 appends "(37.5)", action 3 appends "(4)"; 0, 1 and unknown codes ignore both numbers.
QString LightAreaLabelControl::occupancyText(int action, double level, uint scene)
{
    QString line = occupancyActionText(action);
    if (action == 2)
        line += QStringLiteral("(%1)").arg(shortest(level));
    else if (action == 3)
        line += QStringLiteral("(%1)").arg(scene);
    return line;
}

// Same scheme with the vacancy codes, one lower: action 1 with level 20 and scene 4 appends
// "(20)", action 2 appends "(4)", and 0, 3 or an unknown code leaves the words alone.
QString LightAreaLabelControl::vacancyText(int action, double level, uint scene)
{
    QString line = vacancyActionText(action);
    if (action == 1)
        line += QStringLiteral("(%1)").arg(shortest(level));
    else if (action == 2)
        line += QStringLiteral("(%1)").arg(scene);
    return line;
}

} // namespace Quor::Ferlo::Engine
