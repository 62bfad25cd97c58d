/*
 * Simulates RGB and RGBW lamps in demo mode. Commands arrive either through the units, as items,
 * or through ProcessVariable, as indexed variables; both end in switchState, setLevel or
 * setColour. These change the current value and the matching unit together and then publish what
 * changed, as items or as local variables depending on couplesUseItems. ColourKind supplies what
 * depends on the white channel, so one template body serves both lamp types. A derived class has
 * to call startFromDemo once construction has got far enough for its own demoValue to be used.
 */
#pragma once

#include "logic/entities/lighting/colourlightobject.h"
#include "logic/entities/lighting/lightingcouple.h"
#include "system/conversions.h"

namespace Quor::Ferlo::Logic::Entities {

// The identifiers of a demo colour lamp. The framed commands are registered
// in the order of indexes, or of simpleIndexes for a simple lamp.
struct ColourCoupleIds
{
    // The class ids name the units, items and journal entries; the state ids below name the
    // variables published when couplesUseItems is false.
    int onClass;
    int levelClass;
    int groupClass;
    int colourClass;
    int levelState;
    int colourState;
    // Commands for on, off and level may come in under several variable indexes, while the colour
    // has just one.
    QVector<int> onCommands;
    QVector<int> offCommands;
    QVector<int> levelCommands;
    int colourCommand;
    QVector<int> indexes;
    QVector<int> simpleIndexes;
};

// What differs between RGB and RGBW: the white channel.
template<typename Colour>
struct ColourKind;

template<>
struct ColourKind<QRGBBase>
{
    using Value = QRGBPair;
    static QRGBBase unitValue(const QRGBPair &value) { return QRGBBase(value.color()); }
    // With a constant 0 here and an empty setWhite, the shared code can pass and compare a white
    // without asking for the lamp type. Switching on passes 255, which an RGB lamp simply drops.
    static int white(const QRGBPair &) { return 0; }
    static void setWhite(QRGBPair &, int) {}
    static QJsonObject journalValue(const QRGBBase &colour)
    {
        return {{"red", colour.r()}, {"green", colour.g()}, {"blue", colour.b()}};
    }
    static int whiteOf(const QRGBBase &) { return 0; }
    static void post(EquipmentShell &shell, int index, const QRGBPair &value)
    {
        shell.postLocalColor(index, value.color());
    }
    static std::pair<QColor, int> fromList(const Synchronizer::Value &value)
    {
        return {colourFromList(value, true), 0};
    }
    // Demo values draw the white last.
    static int demoWhite() { return 0; }
};

template<>
struct ColourKind<QRGBWhite>
{
    using Value = QRGBWData;
    static QRGBWhite unitValue(const QRGBWData &value) { return QRGBWhite(value.color(), value.white()); }
    static int white(const QRGBWData &value) { return value.white(); }
    static void setWhite(QRGBWData &value, int white) { value.setWhite(white); }
    static QJsonObject journalValue(const QRGBWhite &colour)
    {
        return {{"red", colour.r()}, {"green", colour.g()}, {"blue", colour.b()}, {"white", colour.w()}};
    }
    // Clamped to the channel range before it is stored as the lamp's white.
    static int whiteOf(const QRGBWhite &colour) { return qBound(0, colour.white255(), 255); }
    static void post(EquipmentShell &shell, int index, const QRGBWData &value)
    {
        shell.postLocalColorWhite(index, value.color(), value.white());
    }
    static std::pair<QColor, int> fromList(const Synchronizer::Value &value) { return colourWhiteFromList(value); }
    static int demoWhite();
};

// The body of the demo RGB and RGBW lamps. A simple lamp switches and dims
// by its level (0..100) and keeps its colour; a combined one has no level:
// its brightness is the colour's HSV value (or its white), and switching
// sets full white or black.
template<typename Colour>
class GColourCouple : public GLightingCouple<Bam::BasicLightAttributes, typename ColourKind<Colour>::Value>,
                      public Zenkot::JILbkOn
{
public:
    using Kind = ColourKind<Colour>;
    using V = typename Kind::Value;
    using Base = GLightingCouple<Bam::BasicLightAttributes, V>;

    // Each handler journals the command, applies it and announces it, in that order. The journal
    // entry is written even when the setter finds nothing to change.
    GColourCouple(const Bam::Enginery *record, EngineryShell::Providers &providers,
                  Synchronizer::IKiroManager *manager, const QSharedPointer<HistoryCouple> &history,
                  const ColourCoupleIds &ids)
        : Base(record, providers, manager, history), m_ids(ids), m_simple(isSimpleRecipe(this->record()))
    {
        this->addUnit(m_onUnit, ids.onClass, 1, 10, [this](const QUuid &request) {
            // Copied first, because switchState may write to the same unit through follow.
            const bool on = m_onUnit.value;
            this->journal(m_ids.onClass, on);
            switchState(on, true, request);
            this->announce(request);
        });
        this->addUnit(
            m_levelUnit, ids.levelClass, 1, 10,
            [this](const QUuid &request) {
                this->journal(m_ids.levelClass, int(m_levelUnit.value));
                setLevel(m_levelUnit.value, request);
                this->announce(request);
            },
            m_simple);
        // Group commands have their own class and journal entry but drive the same level. For a
        // combined lamp setLevel ignores both.
        this->addUnit(
            m_groupUnit, ids.groupClass, 2, 0,
            [this](const QUuid &request) {
                this->journal(m_ids.groupClass, int(m_groupUnit.value));
                setLevel(m_groupUnit.value, request);
                this->announce(request);
            },
            m_simple);
        this->addUnit(m_colourUnit, ids.colourClass, 1, 10, [this](const QUuid &request) {
            const Colour colour = m_colourUnit.value;
            this->journal(m_ids.colourClass, Kind::journalValue(colour));
            setColour(colourOf(colour, m_simple), Kind::whiteOf(colour), request);
            this->announce(request);
        });
        // Must name the command set that fits the recipe, as the framed commands are registered in
        // the order of this list.
        this->setCommandIndexes(m_simple ? ids.simpleIndexes : ids.indexes);
    }

    bool isSimple() const { return m_simple; }
    const V &current() const { return this->m_values.current; }

    V minValue() const
    {
        V value;
        // Level -1 stands for no level. The colour is converted to HSV for a combined lamp because
        // QColor's comparison also checks the colour model: black in RGB and black in HSV are not
        // equal.
        value.setLevel(m_simple ? 0 : -1);
        value.setColor(m_simple ? QColor(0, 0, 0) : QColor(0, 0, 0).toHsv());
        return value;
    }
    V maxValue() const
    {
        V value;
        value.setLevel(m_simple ? 100 : -1);
        value.setColor(m_simple ? QColor(255, 255, 255) : QColor(255, 255, 255).toHsv());
        Kind::setWhite(value, 255);
        return value;
    }

    // A level 90..100 and a colour of channels 128..255 (RGB model), drawn in
    // the order level, blue, green, red (and white).
    QVariant demoValue() const override
    {
        // A remainder of 0 to 10 plus 90: a remainder of 7 gives level 97. Each channel below
        // works the same way, with 0 to 127 plus 128.
        const int level = System::randomValue() % 11 + 90;
        const int blue = System::randomValue() % 128 + 128;
        const int green = System::randomValue() % 128 + 128;
        const int red = System::randomValue() % 128 + 128;
        V value;
        value.setLevel(level);
        value.setColor(QColor(red, green, blue));
        // An RGB lamp draws no number here, so it uses four random values and an RGBW lamp five.
        Kind::setWhite(value, Kind::demoWhite());
        return QVariant::fromValue(value);
    }

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &,
                         bool) override
    {
        if (!valid)
            return;
        // Variables carry no request id, so the setters get a null one. A value of the wrong type
        // is only warned about and the announcement after the block still runs, whereas an index
        // that belongs to no command returns without one.
        try {
            if (m_ids.onCommands.contains(index)) {
                switchState(true, true, QUuid());
            } else if (m_ids.offCommands.contains(index)) {
                switchState(false, true, QUuid());
            } else if (m_ids.levelCommands.contains(index)) {
                setLevel(value.toInt(), QUuid());
            } else if (index == m_ids.colourCommand) {
                const auto [colour, white] = Kind::fromList(value);
                setColour(colour, white, QUuid());
            } else {
                return;
            }
        } catch (const Synchronizer::Value::TypeError &error) {
            warnWrongValueType(error);
        }
        this->announceVariable();
    }

    // Fully on or off: a simple lamp by its level, a combined one by its colour.
    void switchState(bool on, bool, const QUuid &request) override
    {
        // Switching off a lamp that is already off does nothing, but switching on one that is on
        // still goes ahead, since it may be dimmed.
        if (!on && !this->m_on)
            return;
        // A simple lamp keeps its colour and moves to 100 or 0. A combined one loses its colour:
        // on gives full white with the white channel at 255, off gives black with 0.
        if (m_simple)
            changeLevel(on ? 100 : 0);
        else
            changeColour(on ? maxValue().color() : minValue().color(), on ? 255 : 0);
        // The on flag has not changed, so only the brightness is published. A simple lamp at 40
        // that is switched on goes to 100 and sends just the level.
        if (on && this->m_on) {
            m_simple ? publishLevel(request) : publishColour(request);
            return;
        }
        this->m_on = on;
        this->follow(m_onUnit, on);
        publishState(0, request);
    }

    // A combined lamp has no level.
    void setLevel(int level, const QUuid &request)
    {
        // An unchanged level ends here, so repeating a command publishes nothing.
        if (!m_simple || level == current().level())
            return;
        changeLevel(level);
        // Part 1 also corrects the on flag: going from 40 to 0 publishes off and then level 0,
        // going from 0 to 30 publishes on and then 30.
        publishState(1, request);
    }

    // A combined lamp takes a colour without brightness as its black.
    void setColour(QColor colour, int white, const QUuid &request)
    {
        // Any colour with HSV value 0 is replaced by the one black of minValue, whatever its hue
        // or colour model. Without this a second black in another form would compare as different
        // and be published again.
        if (!m_simple && colour.value() == 0)
            colour = minValue().color();
        if (colour == current().color() && white == Kind::white(current()))
            return;
        changeColour(colour, white);
        publishState(2, request);
    }

    // Bit 1: the level (a simple lamp's on follows it); bit 2: the colour (a
    // combined lamp's on follows it); part 0: everything.
    void publishState(int part, const QUuid &request) override
    {
        // The on flag is sent as it stands; switchState has already set it before asking for
        // everything.
        if (part == 0) {
            publishOn(request);
            if (m_simple)
                publishLevel(request);
            publishColour(request);
            return;
        }
        if (m_simple && (part & 1)) {
            followOn(current().level() > 0, request);
            publishLevel(request);
        }
        if (part & 2) {
            // White alone keeps a combined lamp on: black with white 80 counts as on, black with
            // white 0 as off. A simple lamp set to black stays on, because its flag follows the
            // level.
            if (!m_simple)
                followOn(current().color().value() > 0 || Kind::white(current()) > 0, request);
            publishColour(request);
        }
    }

    QVector<Zenkot::SynItem *> stateItems() override
    {
        // Of stateItems and stateVariables only one gives a result, depending on this switch.
        // Items are filled from the units, so each change of the current value has to reach its
        // unit through follow.
        if (!couplesUseItems())
            return {};
        QVector<Zenkot::SynItem *> items{this->stateItem(m_ids.onClass, new Zenkot::AtomData<bool>(m_onUnit.value))};
        if (m_simple)
            items << this->stateItem(m_ids.levelClass, new Zenkot::AtomData<quint8>(m_levelUnit.value));
        items << this->stateItem(m_ids.colourClass, new Zenkot::AtomData<Colour>(m_colourUnit.value));
        return items;
    }
    QVector<Synchronizer::Variable> stateVariables() override
    {
        if (couplesUseItems())
            return {};
        // Index 2 is the on state here and in publishOn; the two must stay the same.
        QVector<Synchronizer::Variable> variables{this->stateVariable(2, boolValueOf(this->m_on))};
        if (m_simple)
            variables << this->stateVariable(m_ids.levelState, intValueOf(current().level()));
        // Both branches are compiled for both lamp types, which works because white() exists for
        // RGB too and gives 0.
        const Synchronizer::Value list = std::is_same_v<Colour, QRGBWhite>
                                             ? colourWhiteListOf(current().color(), Kind::white(current()))
                                             : colourListOf(current().color());
        variables << this->stateVariable(m_ids.colourState, list);
        return variables;
    }

    bool on() const override { return m_onUnit.value; }

protected:
    // After construction: the demo value, the on flag and the units' values.
    void startFromDemo()
    {
        // demoValue is virtual, and an override is reached only once the constructor of the
        // overriding class is running. If it returns some other type, the lamp starts from a
        // default value.
        const QVariant demo = demoValue();
        this->m_values.current = demo.canConvert<V>() ? demo.value<V>() : V();
        // The drawn channels are at least 128, so with the demo value of this class the lamp
        // starts switched on.
        this->m_on = current().color() != minValue().color();
        if (this->unitsAnswer()) {
            m_onUnit.value = this->m_on;
            m_levelUnit.value = quint8(current().level());
            m_colourUnit.value = Kind::unitValue(current());
        }
        this->subscribeFirst();
    }

    Zenkot::LbkFUnit<bool> m_onUnit;
    Zenkot::LbkFUnit<quint8> m_levelUnit;
    Zenkot::LbkFUnit<quint8> m_groupUnit;
    Zenkot::LbkFUnit<Colour> m_colourUnit;

private:
    // Changes the stored value and its unit but publishes nothing; the caller does that
    // afterwards, when the on flag can be settled too.
    void changeLevel(int level)
    {
        this->m_values.current.setLevel(level);
        this->follow(m_levelUnit, quint8(level));
    }
    void changeColour(const QColor &colour, int white)
    {
        this->m_values.current.setColor(colour);
        Kind::setWhite(this->m_values.current, white);
        this->follow(m_colourUnit, Kind::unitValue(current()));
    }
    void followOn(bool on, const QUuid &request)
    {
        // Publishes on or off only when the flag flips, so dimming from 80 to 60 sends the level
        // alone.
        if (on == this->m_on)
            return;
        this->m_on = on;
        this->follow(m_onUnit, on);
        publishOn(request);
    }
    void publishOn(const QUuid &request)
    {
        // Only the item path can pass the request id on; the variable path has no place for it.
        if (couplesUseItems())
            this->template publishItem<bool>(m_ids.onClass, this->m_on, request);
        else
            this->postLocalBool(2, this->m_on);
    }
    void publishLevel(const QUuid &request)
    {
        if (couplesUseItems())
            this->template publishItem<quint8>(m_ids.levelClass, quint8(current().level()), request);
        else
            this->postLocalInt(m_ids.levelState, current().level());
    }
    void publishColour(const QUuid &request)
    {
        if (couplesUseItems())
            this->template publishItem<Colour>(m_ids.colourClass, Kind::unitValue(current()), request);
        else
            Kind::post(*this, m_ids.colourState, current());
    }

    // A copy, because the unit handlers read the ids long after the constructor's argument may be
    // gone.
    ColourCoupleIds m_ids;
    bool m_simple;
};

} // namespace Quor::Ferlo::Logic::Entities
