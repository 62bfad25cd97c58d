/*
 * Fills the text labels of air-handling equipment: a caption, a cap colour and a list of rows
 * built from live channel values. A table of kinds supplies, for one equipment class after
 * another, the test that recognises it, the channels to watch, the header and the rows. On rebind,
 * a part's label drops its old connections, finds its kind, connects that kind's channels to a
 * fill step, sets the header and fills once. The ventilation unit's label follows the same order
 * with fixed channels and no table. Both add rows through a short-lived helper that clears the
 * list when created and commits it when destroyed.
 */
#include "engine/controls/air/airlabelcontrols.h"

#include "engine/controls/air/aircontrols.h"
#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/langpack.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/colorsblocks.h"
#include "logic/entities/climate/airfilter.h"
#include "logic/entities/climate/airsensorobjects.h"
#include "logic/entities/climate/airvalveobject.h"
#include "logic/entities/climate/capillarythermostat.h"
#include "logic/entities/climate/ductfanobject.h"
#include "logic/entities/climate/electricairheaterobject.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/recuperatorobject.h"
#include "logic/entities/climate/ventilationunitobject.h"
#include "logic/entities/climate/waterairobjects.h"
#include "logic/entities/climate/waterpumpobject.h"
#include "logic/entities/climate/watervalveobject.h"
#include "system/sessionsettings.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace Quor::Ferlo::Engine {

namespace {

// The text is looked up anew at each call, so captions and row texts follow whatever Langpack
// holds when a label is filled, not when the kind table was built.
QString airText(const char *key)
{
    return Langpack::textOf(key);
}

// States passed to addRow beside the text. An empty string is the third case, used for rows that
// carry no judgement.
const QString airGood = QStringLiteral("good");
const QString airBad = QStringLiteral("bad");

// Hundredths as whole units, halves away from zero.
long airWhole(double hundredths)
{
    // 4250 gives 42.5 and so 43; 4249 gives 42; -150 gives -1.5 and so -2.
    return std::lround(hundredths / 100.0);
}

// Takes hundredths of a percent: 10000 reads "100%" and 4250 reads "43%". It also fits the text
// parameter of AirRows::value directly, with no pattern around it.
QString airPercent(double hundredths)
{
    return QStringLiteral("%1%").arg(airWhole(hundredths));
}

// The rows of one label, each only while its value is valid.
class AirRows
{
public:
    // Clearing happens here, so creating an AirRows already discards the label's previous rows.
    // Create one only when the rows are about to be added again.
    explicit AirRows(MnemoListLabelControl &label) : m_label(label) { m_label.clearRows(); }
    // The commit depends on scope: it runs once the object goes away, after the last row was
    // added. Keep instances local to one fill, and do not copy them, since a copy would commit as
    // well.
    ~AirRows() { m_label.commit(); }

    // A flag row: the first text and state when true, the second when false.
    template<typename Unit>
    void flag(Unit *unit, const char *caption, const char *onText, const QString &onState, const char *offText,
              const QString &offState = QString())
    {
        // A null unit or a value not yet valid leaves the whole row out, so an unknown flag is not
        // shown as its "off" text.
        if (!unit || !unit->stored().isValid())
            return;
        // Any non-zero value counts as true.
        const bool set = bool(unit->stored().value);
        m_label.addRow(airText(caption), airText(set ? onText : offText), set ? onState : offState);
    }
    // The value reaches the text function as a raw double; scaling and units are up to that
    // function. The state is fixed by the caller, so a row whose state depends on the value has to
    // use row() instead.
    template<typename Unit>
    void value(Unit *unit, const char *caption, const std::function<QString(double)> &text,
               const QString &state = QString())
    {
        if (!unit || !unit->stored().isValid())
            return;
        m_label.addRow(airText(caption), text(double(unit->stored().value)), state);
    }
    // Adds the row unconditionally. Callers check validity themselves, which suits rows whose text
    // is chosen from a code or from several channels.
    void row(const char *caption, const QString &text, const QString &state = QString())
    {
        m_label.addRow(airText(caption), text, state);
    }

private:
    MnemoListLabelControl &m_label;
};

// A value text with "%1" filled; a text without it stays as it is.
std::function<QString(double)> airPattern(const char *key, const std::function<QString(double)> &number)
{
    // The key is captured as a bare pointer, so it must outlive the returned function; the string
    // literals used in the kind table do. The check for "%1" matters because QString::arg logs a
    // warning when the text has no place marker.
    return [key, number](double value) {
        const QString text = airText(key);
        return text.contains(QLatin1String("%1")) ? text.arg(number(value)) : text;
    };
}

// Cuts the fraction off instead of rounding: 12.9 reads "12". The value must not be negative,
// since converting a negative double to an unsigned type is undefined in C++.
QString airDecimal(double value)
{
    return QString::number(qulonglong(value));
}

// Divides by scale first and adds shift afterwards, so shift is in display units. With scale 100
// and two decimals, 5000 becomes 50.00, written with the default locale's decimal separator.
std::function<QString(double)> airLocale(double scale, double shift, int decimals)
{
    return [=](double value) { return QLocale().toString(value / scale + shift, 'f', decimals); };
}

// Shared by the sensor kinds, which pass their own object as the common sensor base. Their watched
// lists must include failure() for this row to stay current.
void sensorFailureRow(AirRows &rows, Logic::Entities::AirSensorObject *sensor)
{
    rows.flag(sensor->failure(), "enginerySensorFailureCaption", "enginerySensorIsFailure", airBad,
              "enginerySensorNoFailure");
}

// What a label shows of one class: the channels it watches, its header and
// its rows. The first entry whose class matches the equipment decides.
struct AirLabelKind
{
    // Must hold before the other three functions are called for the same equipment, because they
    // cast to the kind's class without testing the result.
    std::function<bool(Logic::Entities::EngineryShell *)> matches;
    // Must list every channel that rows reads. A channel left out would still be shown, but its
    // row would stay stale until another watched channel changed.
    std::function<std::vector<IStoredChannel *>(Logic::Entities::EngineryShell *)> watched;
    // Called once per rebind, not when a value changes, so it should depend only on fixed traits
    // such as the flow kind or type.
    std::function<void(Logic::Entities::EngineryShell *, QString *, QColor *)> header;
    // Runs on every fill and adds the rows in display order.
    std::function<void(Logic::Entities::EngineryShell *, AirRows &)> rows;
};

// Matches by dynamic_cast, so a class derived from T matches too. If one listed class derived from
// another, the derived one would have to come first in the table.
template<typename T>
std::function<bool(Logic::Entities::EngineryShell *)> airIs()
{
    return [](Logic::Entities::EngineryShell *e) { return dynamic_cast<T *>(e) != nullptr; };
}

// Adapts a function written for T to the EngineryShell signatures of AirLabelKind, so table
// entries work with the concrete class. The cast result goes on unchecked: the equipment must
// already have passed airIs for the same T.
template<typename T, typename F>
auto airAs(F f)
{
    // The extra arguments are passed on as lvalues, so the AirRows object reaches the row function
    // by reference and its commit still happens once, in the caller.
    return [f](Logic::Entities::EngineryShell *e, auto &&...args) { return f(dynamic_cast<T *>(e), args...); };
}

const Logic::AirSubgineryColors &airColours()
{
    return Controls::airPalette();
}

// For kinds whose caption and colour do not depend on the object. The colour is given as a member
// pointer and read from the palette when the header is set, so no colour value is frozen into the
// table.
std::function<void(Logic::Entities::EngineryShell *, QString *, QColor *)> airFixedHeader(const char *key, QColor Logic::AirSubgineryColors::*colour)
{
    return [key, colour](Logic::Entities::EngineryShell *, QString *caption, QColor *c) {
        *caption = airText(key);
        *c = airColours().*colour;
    };
}

const std::vector<AirLabelKind> &airLabelKinds()
{
    using C = Logic::AirSubgineryColors;
    // Built on first use and not changed afterwards, so pointers to its entries stay valid and can
    // be captured by signal handlers.
    static const std::vector<AirLabelKind> kinds{
        {airIs<Logic::Entities::DuctFanObject>(),
         airAs<Logic::Entities::DuctFanObject>([](Logic::Entities::DuctFanObject *o) {
             // Seven channels, exactly the size of AirLabelControl::m_handles. An eighth would not
             // be connected unless that array grows too.
             return std::vector<IStoredChannel *>{o->on(), o->runningTime(), o->converterFrequency(),
                                                  o->converterAmperage(), o->velocityLevel(), o->overheat(),
                                                  o->noPressureDrop()};
         }),
         airAs<Logic::Entities::DuctFanObject>([](Logic::Entities::DuctFanObject *o, QString *caption, QColor *colour) {
             // Flow kind 0 is inflow; any other value is treated as outflow. Air valves and
             // filters use the same split.
             const bool in = o->flowKind() == 0;
             *caption = airText(in ? "engineryDuctFanInFlowCaption" : "engineryDuctFanOutFlowCaption");
             *colour = in ? airColours().inFlow : airColours().outFlow;
         }),
         airAs<Logic::Entities::DuctFanObject>([](Logic::Entities::DuctFanObject *o, AirRows &rows) {
             rows.flag(o->on(), "engineryDuctFanStateCaption", "engineryDuctFanStateOn", airGood,
                       "engineryDuctFanStateOff");
             rows.flag(o->overheat(), "engineryDuctFanOverheatCaption", "engineryDuctFanIsOverheat", airBad,
                       "engineryDuctFanNoOverheat");
             // The channel is phrased as a negative: true means there is no pressure drop, which
             // is the bad case.
             rows.flag(o->noPressureDrop(), "engineryDuctFanNoPressureDropCaption", "engineryDuctFanNoPressureDrop",
                       airBad, "engineryDuctFanPressureDrop");
             rows.value(o->runningTime(), "engineryDuctFanRunningTimeCaption",
                        airPattern("engineryDuctFanRunningTimeValue", airDecimal));
             // The converter's frequency and amperage arrive in hundredths: a stored 4950 reads
             // 49.50 before the unit text is put around it.
             rows.value(o->converterFrequency(), "engineryDuctFanConverterFrequencyCaption",
                        airPattern("engineryDuctFanConverterFrequencyValue", airLocale(100, 0, 2)));
             rows.value(o->converterAmperage(), "engineryDuctFanConverterAmperageCaption",
                        airPattern("engineryDuctFanConverterAmperageValue", airLocale(100, 0, 2)));
             rows.value(o->velocityLevel(), "engineryDuctFanVelocityLevelCaption", airPercent);
         })},
        {airIs<Logic::Entities::DuctHumiditySensorObject>(),
         airAs<Logic::Entities::DuctHumiditySensorObject>([](Logic::Entities::DuctHumiditySensorObject *o) {
             return std::vector<IStoredChannel *>{o->humidity(), o->failure()};
         }),
         airFixedHeader("engineryDuctHumiditySensorCaption", &C::ductHumiditySensorFill),
         airAs<Logic::Entities::DuctHumiditySensorObject>([](Logic::Entities::DuctHumiditySensorObject *o, AirRows &rows) {
             rows.value(o->humidity(), "engineryDuctHumiditySensorHumidityCaption", airPercent);
             sensorFailureRow(rows, o);
         })},
        {airIs<Logic::Entities::DuctHumidifierObject>(),
         airAs<Logic::Entities::DuctHumidifierObject>([](Logic::Entities::DuctHumidifierObject *o) { return std::vector<IStoredChannel *>{o->on()}; }),
         airFixedHeader("engineryDuctHumidifierCaption", &C::ductHumidifierFill),
         airAs<Logic::Entities::DuctHumidifierObject>([](Logic::Entities::DuctHumidifierObject *o, AirRows &rows) {
             rows.flag(o->on(), "engineryDuctHumidifierStateCaption", "engineryDuctHumidifierOn", airGood,
                       "engineryDuctHumidifierOff");
         })},
        {airIs<Logic::Entities::AirPressureSensorObject>(),
         airAs<Logic::Entities::AirPressureSensorObject>([](Logic::Entities::AirPressureSensorObject *o) {
             return std::vector<IStoredChannel *>{o->pressureDrop(), o->failure()};
         }),
         airFixedHeader("engineryAirPressureSensorCaption", &C::airPressureSensorFill),
         airAs<Logic::Entities::AirPressureSensorObject>([](Logic::Entities::AirPressureSensorObject *o, AirRows &rows) {
             // Scale 1 and shift 0 leave the stored number as it is; the locale only formats it,
             // without decimals.
             rows.value(o->pressureDrop(), "engineryAirPressureSensorPressureDropCaption",
                        airPattern("engineryAirPressureSensorPressureDropValue", airLocale(1, 0, 0)));
             sensorFailureRow(rows, o);
         })},
        {airIs<Logic::Entities::CapillaryThermostatObject>(),
         airAs<Logic::Entities::CapillaryThermostatObject>([](Logic::Entities::CapillaryThermostatObject *o) {
             return std::vector<IStoredChannel *>{o->triggered()};
         }),
         airFixedHeader("engineryCapillaryThermostatCaption", &C::capillaryThermostatFill),
         airAs<Logic::Entities::CapillaryThermostatObject>([](Logic::Entities::CapillaryThermostatObject *o, AirRows &rows) {
             rows.flag(o->triggered(), "engineryCapillaryThermostatTriggeredCaption",
                       "engineryCapillaryThermostatTriggeredYes", airGood, "engineryCapillaryThermostatTriggeredNo");
         })},
        {airIs<Logic::Entities::AirValveObject>(),
         airAs<Logic::Entities::AirValveObject>([](Logic::Entities::AirValveObject *o) {
             return std::vector<IStoredChannel *>{o->motion(), o->positionLevel()};
         }),
         airAs<Logic::Entities::AirValveObject>([](Logic::Entities::AirValveObject *o, QString *caption, QColor *colour) {
             const bool in = o->flowKind() == 0;
             *caption = airText(in ? "engineryAirValveInflowCaption" : "engineryAirValveOutflowCaption");
             *colour = in ? airColours().inFlow : airColours().outFlow;
         }),
         airAs<Logic::Entities::AirValveObject>([](Logic::Entities::AirValveObject *o, AirRows &rows) {
             // The state text depends on two channels at once, so the single-channel helpers do
             // not fit. Both are watched, so a change of either works the state out again.
             const auto &motion = o->motion()->stored();
             const auto &position = o->positionLevel()->stored();
             if (motion.isValid()) {
                 const int m = int(motion.value);
                 // Motion 1 and 2 decide the text alone. Motion 0 needs the position: the two end
                 // positions are tested before the general "stopped" case, which would otherwise
                 // hide them, and an unknown position also ends as stopped. A motion outside 0 to
                 // 2 leaves the text empty, but the row is still added.
                 QString text;
                 if (m == 1)
                     text = airText("engineryAirValveStateOpening");
                 else if (m == 2)
                     text = airText("engineryAirValveStateClosing");
                 else if (m == 0 && position.isValid() && position.value == 0)
                     text = airText("engineryAirValveStateOpened");
                 else if (m == 0 && position.isValid() && position.value == 10000)
                     text = airText("engineryAirValveStateClosed");
                 else if (m == 0)
                     text = airText("engineryAirValveStateStopped");
                 rows.row("engineryAirValveStateCaption", text, m == 0 && position.value == 0 ? airGood : QString());
             }
             if (position.isValid()) {
                 const long level = airWhole(position.value);
                 // The percentage is shown only between the ends, judged after rounding. A stored
                 // 49 rounds to 0 and 9950 to 100, so neither gets a row; 50 reads "1%" and 9949
                 // reads "99%".
                 if (level >= 1 && level <= 99)
                     rows.row("engineryAirValvePositionLevelCaption", QStringLiteral("%1%").arg(level));
             }
         })},
        {airIs<Logic::Entities::AirFilterObject>(),
         airAs<Logic::Entities::AirFilterObject>([](Logic::Entities::AirFilterObject *o) { return std::vector<IStoredChannel *>{o->dirty()}; }),
         airAs<Logic::Entities::AirFilterObject>([](Logic::Entities::AirFilterObject *o, QString *caption, QColor *colour) {
             const bool in = o->flowKind() == 0;
             *caption = airText(in ? "engineryAirFilterInflowCaption" : "engineryAirFilterOutflowCaption");
             *colour = in ? airColours().inFlow : airColours().outFlow;
         }),
         airAs<Logic::Entities::AirFilterObject>([](Logic::Entities::AirFilterObject *o, AirRows &rows) {
             rows.flag(o->dirty(), "engineryAirFilterIsDirtyCaption", "engineryAirFilterIsDirtyYes", airBad,
                       "engineryAirFilterIsDirtyNo");
         })},
        {airIs<Logic::Entities::WaterAirHeaterObject>(),
         airAs<Logic::Entities::WaterAirHeaterObject>([](Logic::Entities::WaterAirHeaterObject *o) {
             return std::vector<IStoredChannel *>{o->status(), o->freezingThreat()};
         }),
         airFixedHeader("engineryAirHeaterCaption", &C::inFlow),
         airAs<Logic::Entities::WaterAirHeaterObject>([](Logic::Entities::WaterAirHeaterObject *o, AirRows &rows) {
             // Indexed by the status code, so the order of the entries is part of the meaning. The
             // bound 5 in the check below has to follow the number of entries.
             static const char *const texts[] = {"engineryAirHeaterStatusNone", "engineryAirHeaterStatusStopped",
                                                 "engineryAirHeaterStatusWorking", "engineryAirHeaterStatusWarming",
                                                 "engineryAirHeaterStatusStandby"};
             // Built by hand because both the text and the state depend on the code: 2, working,
             // is marked good. A code outside the table still gives a row, with empty text.
             if (o->status()->stored().isValid()) {
                 const int s = int(o->status()->stored().value);
                 rows.row("engineryAirHeaterStatusCaption", s >= 0 && s < 5 ? airText(texts[s]) : QString(),
                          s == 2 ? airGood : QString());
             }
             rows.flag(o->freezingThreat(), "engineryAirHeaterIsFreezingThreatCaption",
                       "engineryAirHeaterIsFreezingThreatYes", airBad, "engineryAirHeaterIsFreezingThreatNo");
         })},
        {airIs<Logic::Entities::WaterAirCoolerObject>(),
         airAs<Logic::Entities::WaterAirCoolerObject>([](Logic::Entities::WaterAirCoolerObject *o) {
             return std::vector<IStoredChannel *>{o->status(), o->freezingThreat()};
         }),
         airFixedHeader("engineryAirCoolerCaption", &C::outFlow),
         airAs<Logic::Entities::WaterAirCoolerObject>([](Logic::Entities::WaterAirCoolerObject *o, AirRows &rows) {
             // Stopped reads as the heater's word.
             static const char *const texts[] = {"engineryAirCoolerStatusNone", "engineryAirHeaterStatusStopped",
                                                 "engineryAirCoolerStatusWorking", "engineryAirCoolerStatusStandby"};
             if (o->status()->stored().isValid()) {
                 // The codes differ from the heater's: there is no warming entry here, so 3 is
                 // standby, while for the heater 3 is warming and 4 is standby.
                 const int s = int(o->status()->stored().value);
                 rows.row("engineryAirCoolerStatusCaption", s >= 0 && s < 4 ? airText(texts[s]) : QString(),
                          s == 2 ? airGood : QString());
             }
             rows.flag(o->freezingThreat(), "engineryAirCoolerIsFreezingThreatCaption",
                       "engineryAirCoolerIsFreezingThreatYes", airBad, "engineryAirCoolerIsFreezingThreatNo");
         })},
        {airIs<Logic::Entities::WaterPumpObject>(),
         airAs<Logic::Entities::WaterPumpObject>([](Logic::Entities::WaterPumpObject *o) {
             return std::vector<IStoredChannel *>{o->on(), o->runningTime(), o->overheat()};
         }),
         airAs<Logic::Entities::WaterPumpObject>([](Logic::Entities::WaterPumpObject *o, QString *caption, QColor *colour) {
             *caption = airText(o->circuitKind() == 0 ? "engineryWaterPumpHeaterCaption" : "engineryWaterPumpCoolerCaption");
             *colour = airColours().inFlow;
         }),
         airAs<Logic::Entities::WaterPumpObject>([](Logic::Entities::WaterPumpObject *o, AirRows &rows) {
             rows.flag(o->on(), "engineryWaterPumpStateCaption", "engineryWaterPumpStateOn", airGood,
                       "engineryWaterPumpStateOff");
             rows.flag(o->overheat(), "engineryWaterPumpIsOverheatCaption", "engineryWaterPumpIsOverheatYes", airBad,
                       "engineryWaterPumpIsOverheatNo");
             // The running time is shown unscaled as a whole number, as for the duct fan.
             rows.value(o->runningTime(), "engineryWaterPumpRunningTimeCaption",
                        airPattern("engineryWaterPumpRunningTimeValue", airDecimal));
         })},
        {airIs<Logic::Entities::WaterValveObject>(),
         airAs<Logic::Entities::WaterValveObject>([](Logic::Entities::WaterValveObject *o) { return std::vector<IStoredChannel *>{o->positionLevel()}; }),
         airAs<Logic::Entities::WaterValveObject>([](Logic::Entities::WaterValveObject *o, QString *caption, QColor *colour) {
             *caption = airText(o->circuitKind() == 0 ? "engineryWaterValveHeaterCaption" : "engineryWaterValveCoolerCaption");
             *colour = airColours().inFlow;
         }),
         airAs<Logic::Entities::WaterValveObject>([](Logic::Entities::WaterValveObject *o, AirRows &rows) {
             rows.value(o->positionLevel(), "engineryWaterValvePositionLevelCaption", airPercent);
         })},
        {airIs<Logic::Entities::ElectricAirHeaterObject>(),
         airAs<Logic::Entities::ElectricAirHeaterObject>([](Logic::Entities::ElectricAirHeaterObject *o) {
             return std::vector<IStoredChannel *>{o->on(), o->powerLevel(), o->overheat()};
         }),
         airFixedHeader("engineryElectricAirHeaterCaption", &C::inFlow),
         airAs<Logic::Entities::ElectricAirHeaterObject>([](Logic::Entities::ElectricAirHeaterObject *o, AirRows &rows) {
             rows.flag(o->on(), "engineryElectricAirHeaterStateCaption", "engineryElectricAirHeaterStateOn", airGood,
                       "engineryElectricAirHeaterStateOff");
             // Unlike the overheat rows of the fan and the pump, this one also gives the false
             // case a state: no overheat is marked good.
             rows.flag(o->overheat(), "engineryElectricAirHeaterIsOverheatCaption",
                       "engineryElectricAirHeaterIsOverheatYes", airBad, "engineryElectricAirHeaterIsOverheatNo",
                       airGood);
             rows.value(o->powerLevel(), "engineryElectricAirHeaterPowerLevelCaption", airPercent);
         })},
        {airIs<Logic::Entities::ThermoSensorObject>(),
         airAs<Logic::Entities::ThermoSensorObject>([](Logic::Entities::ThermoSensorObject *o) {
             return std::vector<IStoredChannel *>{o->temperature(), o->failure()};
         }),
         airFixedHeader("engineryThermoSensorCaption", &C::inFlow),
         airAs<Logic::Entities::ThermoSensorObject>([](Logic::Entities::ThermoSensorObject *o, AirRows &rows) {
             // Stored in hundredths of a kelvin and shown in degrees Celsius: 29315 / 100 - 273.15
             // = 20.0. The shift is applied after the division, so it is written in whole kelvins.
             rows.value(o->temperature(), "engineryThermoSensorTemperatureCaption",
                        airPattern("engineryThermoSensorTemperatureValue", airLocale(100, -273.15, 1)));
             sensorFailureRow(rows, o);
         })},
        {airIs<Logic::Entities::RecuperatorObject>(),
         airAs<Logic::Entities::RecuperatorObject>([](Logic::Entities::RecuperatorObject *o) {
             // The list depends on the variant: an active recuperator gives three channels, a
             // bypass one two, and any other just the freezing threat.
             std::vector<IStoredChannel *> watched;
             // Active is tested before bypass here and in the row function below. Keep both in the
             // same order, so that the channels watched are the ones shown.
             if (Zenkot::JIFRLActiveRecuperator *active = o->activeRecuperator()) {
                 watched.push_back(active->on());
                 watched.push_back(active->recuperationLevel());
             } else if (Zenkot::JIFRLBypassRecuperator *bypass = o->bypassRecuperator()) {
                 watched.push_back(bypass->bypassLevel());
             }
             watched.push_back(o->freezingThreat());
             return watched;
         }),
         airAs<Logic::Entities::RecuperatorObject>([](Logic::Entities::RecuperatorObject *o, QString *caption, QColor *colour) {
             using E = Bam::EngineryType;
             switch (o->type()) {
             case E::RotorRecuperator:
                 *caption = airText("engineryRotorRecuperatorCaption");
                 break;
             case E::CoolantRecuperator:
                 *caption = airText("engineryCoolantRecuperatorCaption");
                 break;
             case E::BypassRecuperator:
                 *caption = airText("engineryBypassRecuperatorCaption");
                 break;
             // Any type not named above is captioned as a plate recuperator, so a new recuperator
             // type needs its own case to get its own name.
             default:
                 *caption = airText("engineryPlateRecuperatorCaption");
                 break;
             }
             *colour = airColours().airRecuperatorFill;
         }),
         airAs<Logic::Entities::RecuperatorObject>([](Logic::Entities::RecuperatorObject *o, AirRows &rows) {
             // An active recuperator shows its state and recuperation level, a bypass one its
             // bypass level. With neither, only the freezing threat row can appear.
             if (Zenkot::JIFRLActiveRecuperator *active = o->activeRecuperator()) {
                 rows.flag(active->on(), "engineryRecuperatorStateCaption", "engineryRecuperatorStateOn", airGood,
                           "engineryRecuperatorStateOff");
                 rows.value(active->recuperationLevel(), "engineryRecuperatorRecuperationLevelCaption", airPercent);
             } else if (Zenkot::JIFRLBypassRecuperator *bypass = o->bypassRecuperator()) {
                 rows.value(bypass->bypassLevel(), "engineryRecuperatorBypassLevelCaption", airPercent);
             }
             rows.flag(o->freezingThreat(), "engineryRecuperatorFreezingThreatCaption",
                       "engineryRecuperatorFreezingThreatYes", airBad, "engineryRecuperatorFreezingThreatNo");
         })},
    };
    return kinds;
}

const AirLabelKind *airLabelKindOf(Logic::Entities::EngineryShell *equipment)
{
    // Null equipment has no kind, so the caller needs just one check for both "nothing there" and
    // "class not in the table".
    if (!equipment)
        return nullptr;
    for (const AirLabelKind &kind : airLabelKinds()) {
        if (kind.matches(equipment))
            return &kind;
    }
    return nullptr;
}

} // namespace

AirLabelControl::AirLabelControl(QObject *parent, MnemoControl *control)
    : MnemoListLabelControl(parent, control, unsigned(Bam::SubgineryType::Air))
{
    // wantsLabel reads the full-screen flag, so each change of it has to trigger a new decision.
    // For a control that is not a BaseAirControl nothing is connected, and wantsLabel answers
    // false.
    if (auto *air = qobject_cast<Controls::BaseAirControl *>(control))
        connect(air, &Controls::BaseAirControl::fullScreenChanged, this, &MnemoLabelControl::updateLabel);
}

AirLabelControl::~AirLabelControl()
{
    // Ends the channel connections while the object is still a complete AirLabelControl; QObject's
    // own destructor would drop them only after the derived parts are gone.
    disconnectAll();
}

void AirLabelControl::disconnectAll()
{
    // Handles that were never set, or were disconnected before, are harmless here: disconnect just
    // returns false for them.
    for (QMetaObject::Connection &handle : m_handles)
        disconnect(handle);
}

bool AirLabelControl::wantsLabel()
{
    const auto *air = qobject_cast<const Controls::BaseAirControl *>(control());
    return air && air->fullScreen();
}

void AirLabelControl::setHeader(const QString &projectName, const QString &kindCaption, const QColor &colour)
{
    setCapColor(colour);
    if (projectName.isEmpty()) {
        setCaption(kindCaption);
        return;
    }
    setCaption(projectName);
    setName(kindCaption);
}

void AirLabelControl::rebind()
{
    // Comes before the early returns, so a label that has lost its item, its control or a known
    // kind stops reacting to the old channels. It also keeps repeated rebinds from stacking up
    // connections.
    disconnectAll();
    if (!item() || !control())
        return;
    Logic::Entities::EngineryShell *equipment = control()->equipment();
    const AirLabelKind *kind = airLabelKindOf(equipment);
    if (!kind)
        return;
    // The kind is fixed at rebind, while the control and its equipment are read anew on every
    // change. If the equipment becomes one of another class, rebind has to run before the next
    // fill.
    const auto fill = [this, kind] {
        if (control()) {
            // Declared inside this block so that its destructor commits as soon as the kind has
            // added its rows.
            AirRows rows(*this);
            kind->rows(control()->equipment(), rows);
        }
    };
    const std::vector<IStoredChannel *> watched = kind->watched(equipment);
    // Stops at the shorter of the two lists. For a kind with two channels only handles 0 and 1 are
    // renewed; the others keep old handles that were already disconnected above.
    for (size_t i = 0; i < watched.size() && i < m_handles.size(); ++i)
        m_handles[i] = connect(watched[i], &QMutable::changed, this, fill);
    QString caption;
    QColor colour;
    kind->header(equipment, &caption, &colour);
    setHeader(equipment->projectName(), caption, colour);
    // The signals report only later changes, so the values already present have to be filled in
    // once by hand.
    fill();
}

VentilationUnitLabelControl::VentilationUnitLabelControl(QObject *parent, MnemoControl *control)
    : MnemoListLabelControl(parent, control, unsigned(Bam::SubgineryType::Air))
{
    // Visibility depends on the unit's own full-screen mode and on the selected unit, so both
    // signals lead to updateLabel. Without a settings object only the first is connected.
    if (auto *unit = qobject_cast<Controls::VentilationUnitControl *>(control))
        connect(unit, &Controls::VentilationUnitControl::fullScreenModeChanged, this, &MnemoLabelControl::updateLabel);
    if (System::SessionSettings *settings = System::SessionSettings::instance())
        connect(settings, &System::SessionSettings::selectedVentUnitChanged, this, &MnemoLabelControl::updateLabel);
}

bool VentilationUnitLabelControl::wantsLabel()
{
    const auto *unit = qobject_cast<const Controls::VentilationUnitControl *>(control());
    const RootUIControl *root = RootUIControl::instance();
    // Without the root control there is no subginery state to ask, so the label stays hidden.
    if (!unit || !root)
        return false;
    const SubgineryState *air = root->subgStates().at(int(Bam::SubgineryType::Air));
    const System::SessionSettings *settings = System::SessionSettings::instance();
    // -1 means that no unit is selected, and a missing settings object counts the same. The label
    // is then not limited to one unit.
    const int selected = settings ? settings->selectedVentUnit() : -1;
    // All conditions must hold together. With unit 7 selected, the label of unit 7 can show and
    // that of unit 3 cannot; with -1 both can.
    return air && air->state() == SubgineryState::MONOPOLY && air->visible() && !unit->fullScreenMode()
           && (selected == -1 || selected == unit->devId());
}

void VentilationUnitLabelControl::rebind()
{
    // Done before the checks below, so a label without an item or a unit is left with no live
    // connections.
    for (QMetaObject::Connection &handle : m_channels)
        disconnect(handle);
    if (!item() || !control())
        return;
    auto *unit = qobject_cast<Logic::Entities::VentilationUnitObject *>(control()->equipment());
    if (!unit)
        return;
    const QString kind = airText("engineryVentilationUnitCaption");
    if (unit->projectName().isEmpty()) {
        setCaption(kind);
        // Clears the name line, which would otherwise keep the kind caption from an earlier rebind
        // when the unit had a project name.
        setName(QString());
    } else {
        setCaption(unit->projectName());
        setName(kind);
    }
    // A colour of its own, set here directly instead of being taken from the air palette.
    setCapColor(QColor(155, 117, 255));
    // These three channels are the ones updateContent shows. A further row there needs a
    // connection here and a larger m_channels.
    m_channels[0] = connect(unit->on(), &QMutable::changed, this, &VentilationUnitLabelControl::updateContent);
    m_channels[1] = connect(unit->failure(), &QMutable::changed, this, &VentilationUnitLabelControl::updateContent);
    m_channels[2] = connect(unit->noInputVoltage(), &QMutable::changed, this,
                            &VentilationUnitLabelControl::updateContent);
    // Shows the current values at once, since the connections above act only on later changes.
    updateContent();
}

void VentilationUnitLabelControl::updateContent()
{
    // Looks the unit up again on each call, because this runs from channel signals as well as from
    // rebind. Without a control or a unit it returns before AirRows is created, so the existing
    // rows are left untouched.
    auto *unit = control() ? qobject_cast<Logic::Entities::VentilationUnitObject *>(control()->equipment()) : nullptr;
    if (!unit)
        return;
    AirRows rows(*this);
    rows.flag(unit->on(), "engineryVentilationUnitStateCaption", "engineryVentilationUnitStateOn", airGood,
              "engineryVentilationUnitStateOff");
    rows.flag(unit->failure(), "engineryVentilationUnitFailureCaption", "engineryVentilationUnitIsFailure", airBad,
              "engineryVentilationUnitNoFailure");
    // True means the voltage is missing, so the "on" text is the bad case and the false text
    // reports that voltage is present.
    rows.flag(unit->noInputVoltage(), "engineryVentilationUnitNoInputVoltageCaption",
              "engineryVentilationUnitNoInputVoltage", airBad, "engineryVentilationUnitInputVoltage");
}

} // namespace Quor::Ferlo::Engine
