#pragma once

#include "logic/entities/lighting/lightingobject.h"

namespace Quor::Ferlo::Logic::Entities {

// The identifiers of a colour lamp (RGB or RGBW). A state's validity key is
// its variable index.
struct ColourLightIds
{
    SwitchRoute route;
    LevelRoute levelRoute;
    int colourClass;
    int powerClass;
    int levelState;
    int colourState;
    int powerState;
    int colourCommand;
};

// Whether a lamp is simple: its recipe type is Simple. A simple lamp has a
// level of its own and a colour that only gives the hue; otherwise the
// brightness is the colour's HSV value and there is no level.
bool isSimpleRecipe(const Bam::Enginery &record);

// The colour of a state variable: an RGB list (0..100, read into the HSV
// model) or an RGBW list with its white (0..255), clamped.
QRGBBase colourOfState(const Synchronizer::Value &value, const QRGBBase *);
QRGBWhite colourOfState(const Synchronizer::Value &value, const QRGBWhite *);
// A colour command as a framed variable: the colour list, or the colour and
// white list.
void postColour(EquipmentShell &shell, int index, const QRGBBase &colour);
void postColour(EquipmentShell &shell, int index, const QRGBWhite &colour);

// The body of the RGB and RGBW objects: on, level (registered only by a
// simple lamp), colour (Colour on the 0..10000 scale) and power. Dimmer is
// the kind's JIFRL dimmer interface, V its value type.
template<typename Colour, typename V, typename Dimmer>
class GColourLightObject : public GLightingObject<Bam::BasicLightAttributes, V>,
                           public Dimmer,
                           public Zenkot::JIFRLPowerMeter
{
public:
    using Base = GLightingObject<Bam::BasicLightAttributes, V>;

    GColourLightObject(const Bam::Enginery *record, EngineryShell::Providers &providers,
                       Synchronizer::IKiroManager *manager, const ColourLightIds &ids)
        : Base(record, providers, manager, ids.route), m_ids(ids), m_simple(isSimpleRecipe(this->record()))
    {
        m_level.setClassId(ids.levelRoute.levelClass);
        m_colour.setClassId(ids.colourClass);
        m_power.setClassId(ids.powerClass);
        this->followValidity(this->m_on, 2);
        this->followValidity(m_level, ids.levelState);
        // A combined lamp never hears of its level; its validity rests on the others.
        if (!m_simple)
            this->setValid(ids.levelState, true);
        this->followValidity(m_colour, ids.colourState);

        this->bindCommand(m_level, 2000, [this](const QVariant &argument) {
            sendLevelArgument(*this, m_ids.levelRoute, argument);
        });
        this->bindCommand(m_colour, 2000, [this](const QVariant &argument) {
            if (!argument.canConvert<Colour>())
                return;
            const Colour colour = argument.value<Colour>();
            if (usesItemProtocol())
                sendSetItem<Colour>(*this, m_ids.colourClass, colour);
            else
                postColour(*this, m_ids.colourCommand, colour);
        });
        m_power.setParent(this);

        LightStates &states = this->states();
        if (m_simple) {
            states.add(&m_level, ids.levelRoute.levelClass, ids.levelState,
                       [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                           storeReceived(m_level, quint8(value.toInt()), valid, time);
                       });
        }
        states.add(&m_colour, ids.colourClass, ids.colourState,
                   [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                       storeReceived(m_colour, colourOfState(value, static_cast<const Colour *>(nullptr)), valid,
                                     time);
                   });
        states.add(&m_power, ids.powerClass, ids.powerState,
                   [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                       storeReceived(m_power, value.toInt(), valid, time);
                   });
    }

    Zenkot::FRLFUnit<quint8, 1> *level() override { return &m_level; }
    Zenkot::FRLFUnit<Colour, 1> *color() override { return &m_colour; }
    Zenkot::FRLFUnit<int, 1> *power() override { return &m_power; }

    bool isSimple() const { return m_simple; }
    quint8 currentLevel() const { return m_level.stored().value; }
    // In the RGB model.
    QColor currentColor() const { return colourOf(m_colour.stored().value, true); }

protected:
    Zenkot::FRLFUnit<quint8, 1> m_level;
    Zenkot::FRLFUnit<Colour, 1> m_colour;
    Zenkot::FRLFUnit<int, 1> m_power;

private:
    ColourLightIds m_ids;
    bool m_simple;
};

} // namespace Quor::Ferlo::Logic::Entities
