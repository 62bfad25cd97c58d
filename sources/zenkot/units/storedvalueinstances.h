/*
 * Keeps the list of value types in one place and expands it wherever something must happen for
 * each of them. The group macros each apply X to their types, and PAVIK_STORED_VALUE_TYPES chains
 * the groups. Here X becomes an extern template declaration, so a file that includes this header
 * does not instantiate StoredValue for a listed type; the .cpp expands the same list into the
 * definitions. A new type therefore goes into one group, and the count asserted in the .cpp goes
 * up by one.
 */
#pragma once

#include "app/rgbtypes.h"
#include "app/testinfo.h"
#include "bam/climateflags.h"
#include "bam/recordoptions.h"
#include "zenkot/eventflags.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/storedrecords.h"
#include "zenkot/units/storedvalue.h"

#include <QUrl>

// Every value type a stored value holds in this program, by how it converts
// to a QVariant. X(type) is applied to each; the library instantiates them
// once (storedvalueinstances.cpp).
#define PAVIK_STORED_SCALARS(X)                                                                        \
    X(bool) X(signed char) X(unsigned char) X(short) X(unsigned short) X(int) X(unsigned int) X(double)

// QVector<unsigned char> holds plain bytes, not IdxVal pairs, so StoredVariant::convert wraps it
// as a typed vector and does not turn it into a JSON array.
#define PAVIK_STORED_QT_VALUES(X)                                                                      \
    X(QString) X(QDateTime) X(QUrl) X(QJsonObject) X(QJsonArray) X(QVector<unsigned char>)

// These take the last branch of convert, which calls qRegisterMetaType, so each type needs a
// meta-type declaration in its own header.
#define PAVIK_STORED_GADGETS(X) X(QRGBBase) X(QRGBWhite) X(QTestInfo)

// Both have an operator== in storedrecords.h, which lets registerOnce install a comparator; two
// variants holding equal records then compare equal.
#define PAVIK_STORED_RECORDS(X) X(Quor::Ferlo::Zenkot::BusFoundEvent) X(Quor::Ferlo::Zenkot::BusGetResponce)

// QList brings its own operator==, so a comparator is registered for the list as well. Its body
// compares the elements, which means an element type without operator== would not compile here.
#define PAVIK_STORED_LISTS(X)                                                                          \
    X(QList<Quor::Ferlo::Zenkot::NamedAlert>)                                                          \
    X(QList<Quor::Ferlo::Zenkot::NamedValue>)                                                          \
    X(QList<Quor::Ferlo::Zenkot::GenericSurface>)

// Index 2 with true converts to [{"idx": 2, "val": true}], and index 2 with the byte 200 to
// [{"idx": 2, "val": 200}]. A bool stays a JSON bool; another element type must convert to int.
#define PAVIK_STORED_IDXVAL_VECTORS(X)                                                                 \
    X(QVector<Quor::Ferlo::IdxVal<bool>>) X(QVector<Quor::Ferlo::IdxVal<unsigned char>>)

// convert turns these into a plain int variant, so an enumerator of value 3 arrives as 3. The
// enumeration type is lost on the way, and no meta-type is registered for it.
#define PAVIK_STORED_ENUMS(X)                                                                          \
    X(Quor::Ferlo::Bam::BusBinding::Enum)                                                              \
    X(Quor::Ferlo::Bam::LouverMode::Enum)                                                              \
    X(Quor::Ferlo::Bam::FanSpeedMode::Enum)                                                            \
    X(Quor::Ferlo::Bam::Mode::Enum)                                                                    \
    X(Quor::Ferlo::Bam::Preset::Enum)                                                                  \
    X(Quor::Ferlo::Zenkot::TuningType::Enum)                                                           \
    X(Quor::Ferlo::Zenkot::EventScheme::Enum)                                                          \
    X(Quor::Ferlo::Zenkot::ThermalMode::Enum)                                                          \
    X(Quor::Ferlo::Zenkot::CLTuningSpeed::Enum)                                                        \
    X(Quor::Ferlo::Zenkot::EmergencyMode::Enum)                                                        \
    X(Quor::Ferlo::Zenkot::OperationMode::Enum)                                                        \
    X(Quor::Ferlo::Zenkot::VacancyAction::Enum)                                                        \
    X(Quor::Ferlo::Zenkot::MotionFlapState::Enum)                                                      \
    X(Quor::Ferlo::Zenkot::OccupancyAction::Enum)                                                      \
    X(Quor::Ferlo::Zenkot::MotionShadingState::Enum)                                                   \
    X(Quor::Ferlo::Zenkot::RotationShadingState::Enum)                                                 \
    X(Quor::Ferlo::Zenkot::CLMode::Enum)                                                               \
    X(Quor::Ferlo::Zenkot::ELMode::Enum)                                                               \
    X(Quor::Ferlo::Zenkot::CPDelay::Enum)                                                              \
    X(Quor::Ferlo::Zenkot::DMCurve::Enum)                                                              \
    X(Quor::Ferlo::Zenkot::PBEvent::Enum)                                                              \
    X(Quor::Ferlo::Zenkot::FadeRate::Enum)                                                             \
    X(Quor::Ferlo::Zenkot::FadeTime::Enum)                                                             \
    X(Quor::Ferlo::Zenkot::FanSpeed::Enum)                                                             \
    X(Quor::Ferlo::Zenkot::Profiles::Enum)                                                             \
    X(Quor::Ferlo::Zenkot::RunStatus::Enum)                                                            \
    X(Quor::Ferlo::Zenkot::WACStatus::Enum)                                                            \
    X(Quor::Ferlo::Zenkot::WAHStatus::Enum)

// QFlags is a class and not an enumeration, so it needs its own branch in convert: bits 1 and 4
// set together give the unsigned number 5, an empty set gives 0.
#define PAVIK_STORED_FLAGS(X)                                                                          \
    X(QFlags<Quor::Ferlo::Zenkot::LSEventFilter::Enum>)                                                \
    X(QFlags<Quor::Ferlo::Zenkot::PSEventFilter::Enum>)                                                \
    X(QFlags<Quor::Ferlo::Zenkot::BtnEventFilter::Enum>)                                               \
    X(QFlags<Quor::Ferlo::Zenkot::ELFailureStatus::Enum>)                                              \
    X(QFlags<Quor::Ferlo::Zenkot::ELEmergencyStatus::Enum>)                                            \
    X(QFlags<Quor::Ferlo::Zenkot::ELHardwiredSettings::Enum>)                                          \
    X(QFlags<Quor::Ferlo::Zenkot::MeetingRoomEquipment::Enum>)

// A type may stand in the list once, under whatever spelling, since the .cpp would otherwise
// define the same instantiation twice. Each entry must also be one macro argument: the comma in a
// type such as QMap<int, int> would split it in two.
#define PAVIK_STORED_VALUE_TYPES(X)                                                                    \
    PAVIK_STORED_SCALARS(X)                                                                            \
    PAVIK_STORED_QT_VALUES(X)                                                                          \
    PAVIK_STORED_GADGETS(X)                                                                            \
    PAVIK_STORED_RECORDS(X)                                                                            \
    PAVIK_STORED_LISTS(X)                                                                              \
    PAVIK_STORED_IDXVAL_VECTORS(X)                                                                     \
    PAVIK_STORED_ENUMS(X)                                                                              \
    PAVIK_STORED_FLAGS(X)

namespace Quor::Ferlo {
// Stands inside Quor::Ferlo because an explicit instantiation has to be declared in a namespace
// that encloses the template.
#define PAVIK_EXTERN_STORED_VALUE(T) extern template class StoredValue<T>;
PAVIK_STORED_VALUE_TYPES(PAVIK_EXTERN_STORED_VALUE)
#undef PAVIK_EXTERN_STORED_VALUE
} // namespace Quor::Ferlo
