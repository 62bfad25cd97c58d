/*
 * Keeps the template instances as macro lists and declares each one extern, so a source that
 * includes this header does not instantiate their non-inline members itself. Each list hands its
 * entries, one parenthesised type at a time, to the macro X it is given; the end of the header
 * passes in one that writes the extern declaration. The lists stay defined, so the defining source
 * can run them again with another X, and one edit to a list serves both uses. An instance may
 * stand in the lists only once, because a program may hold just one explicit instantiation
 * definition of it.
 */
#pragma once

#include "zenkot/eventflags.h"
#include "zenkot/units/frlfunit.h"
#include "zenkot/units/frlgroupalertfunit.h"
#include "zenkot/units/frlkeyedvalfunit.h"
#include "zenkot/units/frlvectorfunit.h"
#include "zenkot/units/storedvalueinstances.h"

// Every client-side unit the live objects hold, with its channel type, and
// the channels that carry their own value. X((unit)) is applied to each; the
// library instantiates them once (frlinstances.cpp), so an owner that names
// one of these links against the library's copy.
#define PAVIK_FRL_FUNITS(X)                                                                            \
    X((Quor::Ferlo::Zenkot::FRLFUnit<bool, 0>))                                                        \
    X((Quor::Ferlo::Zenkot::FRLFUnit<bool, 1>))                                                        \
    X((Quor::Ferlo::Zenkot::FRLFUnit<bool, 2>))                                                        \
    X((Quor::Ferlo::Zenkot::FRLFUnit<signed char, 1>))                                                 \
    X((Quor::Ferlo::Zenkot::FRLFUnit<unsigned char, 0>))                                               \
    X((Quor::Ferlo::Zenkot::FRLFUnit<unsigned char, 1>))                                               \
    X((Quor::Ferlo::Zenkot::FRLFUnit<short, 1>))                                                       \
    X((Quor::Ferlo::Zenkot::FRLFUnit<unsigned short, 0>))                                              \
    X((Quor::Ferlo::Zenkot::FRLFUnit<unsigned short, 1>))                                              \
    X((Quor::Ferlo::Zenkot::FRLFUnit<unsigned short, 2>))                                              \
    X((Quor::Ferlo::Zenkot::FRLFUnit<int, 1>))                                                         \
    X((Quor::Ferlo::Zenkot::FRLFUnit<unsigned int, 0>))                                                \
    X((Quor::Ferlo::Zenkot::FRLFUnit<unsigned int, 1>))                                                \
    X((Quor::Ferlo::Zenkot::FRLFUnit<double, 0>))                                                      \
    X((Quor::Ferlo::Zenkot::FRLFUnit<double, 1>))                                                      \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QString, 0>))                                                     \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QString, 1>))                                                     \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QDateTime, 1>))                                                   \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QUrl, 1>))                                                        \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QJsonObject, 1>))                                                 \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QJsonArray, 1>))                                                  \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QRGBBase, 1>))                                                    \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QRGBWhite, 1>))                                                   \
    X((Quor::Ferlo::Zenkot::FRLFUnit<QTestInfo, 1>))

// Entries name the nested Enum, since that is the E of EnumData<E>. The channel type is part of
// the class: Bam::Mode::Enum with 1 and with 2 are two unrelated classes and need two entries. A
// combination that is not listed, such as CLMode::Enum with 1, gets no extern declaration and is
// instantiated implicitly wherever it is used.
#define PAVIK_FRL_ENUM_FUNITS(X)                                                                       \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::BusBinding::Enum, 0>))                      \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::FanSpeedMode::Enum, 1>))                    \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::FanSpeedMode::Enum, 2>))                    \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::LouverMode::Enum, 1>))                      \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::LouverMode::Enum, 2>))                      \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::Mode::Enum, 1>))                            \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::Mode::Enum, 2>))                            \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::Preset::Enum, 1>))                          \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Bam::Preset::Enum, 2>))                          \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::CLMode::Enum, 0>))                       \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::CLTuningSpeed::Enum, 0>))                \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::CPDelay::Enum, 0>))                      \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::DMCurve::Enum, 0>))                      \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::ELMode::Enum, 0>))                       \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::EmergencyMode::Enum, 1>))                \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::EventScheme::Enum, 0>))                  \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::FadeRate::Enum, 0>))                     \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::FadeTime::Enum, 0>))                     \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::FanSpeed::Enum, 1>))                     \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::MotionFlapState::Enum, 1>))              \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::MotionShadingState::Enum, 1>))           \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::OccupancyAction::Enum, 1>))              \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::OperationMode::Enum, 1>))                \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::PBEvent::Enum, 0>))                      \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::Profiles::Enum, 1>))                     \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::RotationShadingState::Enum, 1>))         \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::RunStatus::Enum, 1>))                    \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::ThermalMode::Enum, 1>))                  \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::TuningType::Enum, 1>))                   \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::VacancyAction::Enum, 1>))                \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::WACStatus::Enum, 1>))                    \
    X((Quor::Ferlo::Zenkot::FRLEnumFUnit<Quor::Ferlo::Zenkot::WAHStatus::Enum, 1>))

// Entries name the bare enumeration, not its flag set: FRLFlagsFUnit<E, C> wraps E itself and
// stores QFlags<E>, filled from FlagsData<E>.
#define PAVIK_FRL_FLAGS_FUNITS(X)                                                                      \
    X((Quor::Ferlo::Zenkot::FRLFlagsFUnit<Quor::Ferlo::Zenkot::LSEventFilter::Enum, 0>))               \
    X((Quor::Ferlo::Zenkot::FRLFlagsFUnit<Quor::Ferlo::Zenkot::PSEventFilter::Enum, 0>))               \
    X((Quor::Ferlo::Zenkot::FRLFlagsFUnit<Quor::Ferlo::Zenkot::BtnEventFilter::Enum, 0>))              \
    X((Quor::Ferlo::Zenkot::FRLFlagsFUnit<Quor::Ferlo::Zenkot::ELFailureStatus::Enum, 0>))             \
    X((Quor::Ferlo::Zenkot::FRLFlagsFUnit<Quor::Ferlo::Zenkot::ELEmergencyStatus::Enum, 0>))           \
    X((Quor::Ferlo::Zenkot::FRLFlagsFUnit<Quor::Ferlo::Zenkot::ELHardwiredSettings::Enum, 0>))         \
    X((Quor::Ferlo::Zenkot::FRLFlagsFUnit<Quor::Ferlo::Zenkot::MeetingRoomEquipment::Enum, 1>))

// Only unsigned types pass the static_assert, because absence is stored as the type's largest
// value: 255 for the first entry, 65535 for the second. A signed char would give 127, which is not
// all ones. Those two numbers therefore cannot be told from an absent value by a reader of the
// unit.
#define PAVIK_FRL_NVAL_FUNITS(X)                                                                       \
    X((Quor::Ferlo::Zenkot::FRLNValFUnit<unsigned char, 0>))                                           \
    X((Quor::Ferlo::Zenkot::FRLNValFUnit<unsigned short, 1>))

// The first argument is the element's number type, not the stored list: the units hold
// QVector<unsigned char>, QVector<IdxVal<bool>> and QVector<IdxVal<unsigned char>>. The two
// templates treat null entries differently. Three holders 5, null, 7 become 5, 0, 7 in the plain
// list, so positions hold; three pairs with a null in the middle become two, so there the index
// must be read from the pair.
#define PAVIK_FRL_VECTOR_FUNITS(X)                                                                     \
    X((Quor::Ferlo::Zenkot::FRLValVectorFUnit<unsigned char, 0>))                                      \
    X((Quor::Ferlo::Zenkot::FRLIdxValVectorFUnit<bool, 0>))                                            \
    X((Quor::Ferlo::Zenkot::FRLIdxValVectorFUnit<unsigned char, 0>))

// Arguments are payload value, key, entry and channel type. Each key type needs a toKey overload,
// and each key and value pair a makeKeyedEntry that returns the entry. With QString any tag is a
// key; with char the tag "A" gives 'A', an empty tag gives 0, and "AB" is ignored.
#define PAVIK_FRL_KEYED_FUNITS(X)                                                                      \
    X((Quor::Ferlo::Zenkot::FRLKeyedValFUnit<QJsonValue, QString, Quor::Ferlo::Zenkot::NamedValue, 1>)) \
    X((Quor::Ferlo::Zenkot::FRLKeyedValFUnit<QGenericSurface, char, Quor::Ferlo::Zenkot::GenericSurface, 1>))

// X is passed on as a bare name, which the preprocessor leaves alone until a list writes it with
// parentheses. No separators stand between the lists, so X must end its own output with a
// semicolon. A new list has to be added here to be declared extern with the others.
#define PAVIK_FRL_ALL_FUNITS(X)                                                                        \
    PAVIK_FRL_FUNITS(X)                                                                                \
    PAVIK_FRL_ENUM_FUNITS(X)                                                                           \
    PAVIK_FRL_FLAGS_FUNITS(X)                                                                          \
    PAVIK_FRL_NVAL_FUNITS(X)                                                                           \
    PAVIK_FRL_VECTOR_FUNITS(X)                                                                         \
    PAVIK_FRL_KEYED_FUNITS(X)

// These are the value types of the three channels FRLBusFUnit holds directly, without a unit
// around them. They are not part of PAVIK_FRL_ALL_FUNITS, so each use has to apply this list as
// well.
#define PAVIK_STORED_CHANNELS(X)                                                                       \
    X((Quor::Ferlo::StoredChannel<double>))                                                            \
    X((Quor::Ferlo::StoredChannel<Quor::Ferlo::Zenkot::BusFoundEvent>))                                \
    X((Quor::Ferlo::StoredChannel<Quor::Ferlo::Zenkot::BusGetResponce>))

// Written in front of a parenthesised type, it drops the parentheses. It is variadic because
// FRLFUnit<bool, 0> has a comma and arrives as two arguments, which __VA_ARGS__ joins again.
#define PAVIK_UNPAREN(...) __VA_ARGS__
// For the entry (FRLFUnit<bool, 0>) this yields extern template class FRLFUnit<bool, 0>; with the
// semicolon included.
#define PAVIK_EXTERN_TEMPLATE(T) extern template class PAVIK_UNPAREN T;
// Stands at global scope, which is why the entries are fully qualified. Where one source has both,
// the extern declaration must come before the instantiation definition, so the defining source has
// to include this header first.
PAVIK_FRL_ALL_FUNITS(PAVIK_EXTERN_TEMPLATE)
PAVIK_STORED_CHANNELS(PAVIK_EXTERN_TEMPLATE)
#undef PAVIK_EXTERN_TEMPLATE
