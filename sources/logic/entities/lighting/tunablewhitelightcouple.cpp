/*
 * Simulates a lamp with adjustable white for the demo, adding a colour temperature to the shared
 * level couple. A temperature arrives through its unit or as variable 5, is brought within the
 * limits in setTemperature(), and goes out as an item or as variable 6. The extra hooks below let
 * the base treat the temperature beside the level.
 */
#include "logic/entities/lighting/tunablewhitelightcouple.h"

#include "system/conversions.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const LevelCoupleIds tunableWhiteLightCoupleIds{C::TunableWhiteLight_On, C::TunableWhiteLight_BrightnessLevel,
                         C::TunableWhiteLight_GroupLevel, {0, 7}, {1, 8}, {3, 9}};

} // namespace

TunableWhiteLightCouple::TunableWhiteLightCouple(const Bam::Enginery *record, Providers &providers,
                                                 Synchronizer::IKiroManager *manager,
                                                 const QSharedPointer<HistoryCouple> &history)
    : GLevelCouple(record, providers, manager, history, tunableWhiteLightCoupleIds)
{
    const QVariant start = demoValue();
    // A demo value of another type falls back to a default pair.
    startFrom(start.canConvert<QTWPair>() ? start.value<QTWPair>() : QTWPair());
    if (unitsAnswer())
        m_temperatureUnit.value = quint16(currentTemperature());
    addUnit(m_temperatureUnit, C::TunableWhiteLight_Temperature, 1, 10, [this](const QUuid &request) {
        const int temperature = m_temperatureUnit.value;
        journal(C::TunableWhiteLight_Temperature, temperature);
        setTemperature(temperature, request);
        announce(request);
    });
    // 2, 4 and 6 are absent because they carry states, not commands.
    setCommandIndexes({0, 1, 3, 5, 7, 8, 9});
    subscribeFirst();
}

QVariant TunableWhiteLightCouple::demoValue() const
{
    // Two separate statements fix the order of the draws, which function arguments would leave
    // open.
    const int levelDraw = System::randomValue();
    const int temperatureDraw = System::randomValue();
    int level = levelDraw % 11 + 90;
    // A draw of 25 gives 25 % 11 + 90 = 93; a lower limit of 93 or more turns that into 0,
    // otherwise an upper limit of 80 caps it at 80.
    if (level <= int(lowerLimit()))
        level = 0;
    else if (level > int(upperLimit()))
        level = int(upperLimit());
    return QVariant::fromValue(QTWPair(level, clampedTemperature(temperatureDraw % 7001 + 2000)));
}

int TunableWhiteLightCouple::clampedTemperature(int temperature) const
{
    if (temperature < warmestColor())
        return warmestColor();
    if (temperature > coolestColor())
        return coolestColor();
    return temperature;
}

void TunableWhiteLightCouple::setTemperature(int temperature, const QUuid &request)
{
    temperature = clampedTemperature(temperature);
    // Compared after clamping: with a coolest limit of 6500 already reached, a request for 8000
    // changes nothing.
    if (temperature == currentTemperature())
        return;
    m_values.current.setTemperature(temperature);
    follow(m_temperatureUnit, quint16(temperature));
    publishState(2, request);
}

void TunableWhiteLightCouple::publishExtras(const QUuid &request)
{
    if (couplesUseItems())
        publishItem<quint16>(C::TunableWhiteLight_Temperature, quint16(currentTemperature()), request);
    else
        postLocalInt(6, currentTemperature());
}

QVector<Zenkot::SynItem *> TunableWhiteLightCouple::extraStateItems()
{
    return {stateItem(C::TunableWhiteLight_Temperature, new Zenkot::AtomData<quint16>(m_temperatureUnit.value))};
}

QVector<Synchronizer::Variable> TunableWhiteLightCouple::extraStateVariables()
{
    return {stateVariable(6, intValueOf(currentTemperature()))};
}

bool TunableWhiteLightCouple::processExtra(int index, const Synchronizer::Value &value)
{
    // False hands the index back to the caller as not handled here.
    if (index != 5)
        return false;
    setTemperature(value.toInt(), QUuid());
    return true;
}

} // namespace Quor::Ferlo::Logic::Entities
