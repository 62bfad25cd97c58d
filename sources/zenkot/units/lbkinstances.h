/*
 * Names the gateway-side unit specializations in macro lists and declares each one as an extern
 * template, so that an including file leaves their code to the library's copy. The lists are split
 * by unit family and joined into PAVIK_LBK_ALL_FUNITS. That joined list is expanded twice: here
 * with the extern declaration, and in lbkinstances.cpp with the matching definition. Since both
 * passes read the same lists, an added entry is declared and defined together. A specialization
 * found in no list is left to ordinary implicit instantiation in the files that use it.
 */
#pragma once

#include "zenkot/units/lbkfunit.h"
#include "zenkot/units/lbkvectorfunit.h"

// Every gateway-side unit the couples hold. X((unit)) is applied to each; the
// library instantiates them once (lbkinstances.cpp), so a couple that names
// one of these links against the library's copy.
#define PAVIK_LBK_FUNITS(X)                                                                            \
    X((Quor::Ferlo::Zenkot::LbkFUnit<bool>))                                                           \
    X((Quor::Ferlo::Zenkot::LbkFUnit<signed char>))                                                    \
    X((Quor::Ferlo::Zenkot::LbkFUnit<unsigned char>))                                                  \
    X((Quor::Ferlo::Zenkot::LbkFUnit<short>))                                                          \
    X((Quor::Ferlo::Zenkot::LbkFUnit<unsigned short>))                                                 \
    X((Quor::Ferlo::Zenkot::LbkFUnit<int>))                                                            \
    X((Quor::Ferlo::Zenkot::LbkFUnit<unsigned int>))                                                   \
    X((Quor::Ferlo::Zenkot::LbkFUnit<double>))                                                         \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QString>))                                                        \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QUrl>))                                                           \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QDateTime>))                                                      \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QJsonValue>))                                                     \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QJsonObject>))                                                    \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QJsonArray>))                                                     \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QRGBBase>))                                                       \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QRGBWhite>))                                                      \
    X((Quor::Ferlo::Zenkot::LbkFUnit<QGenericSurface>))

// The argument is the nested Enum type itself, not the scope around it. A specialization may
// appear only once across the lists, because a second entry would make lbkinstances.cpp define the
// same instantiation twice, which C++ forbids. An explicit instantiation also compiles the class's
// ordinary member functions even if nobody calls them, so a new enum must suit all of them.
#define PAVIK_LBK_ENUM_FUNITS(X)                                                                       \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Bam::BusBinding::Enum>))                         \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Bam::LouverMode::Enum>))                         \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Bam::FanSpeedMode::Enum>))                       \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Bam::Mode::Enum>))                               \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Bam::Preset::Enum>))                             \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::TuningType::Enum>))                      \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::EventScheme::Enum>))                     \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::ThermalMode::Enum>))                     \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::CLTuningSpeed::Enum>))                   \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::EmergencyMode::Enum>))                   \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::OperationMode::Enum>))                   \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::VacancyAction::Enum>))                   \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::OccupancyAction::Enum>))                 \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::MotionFlapCommand::Enum>))               \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::MotionShadingCommand::Enum>))            \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::RotationShadingCommand::Enum>))          \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::CLMode::Enum>))                          \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::ELMode::Enum>))                          \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::CPDelay::Enum>))                         \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::DMCurve::Enum>))                         \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::PBEvent::Enum>))                         \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::FadeRate::Enum>))                        \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::FadeTime::Enum>))                        \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::FanSpeed::Enum>))                        \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::Profiles::Enum>))                        \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::RunStatus::Enum>))                       \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::WACStatus::Enum>))                       \
    X((Quor::Ferlo::Zenkot::LbkEnumFUnit<Quor::Ferlo::Zenkot::WAHStatus::Enum>))

// LbkFlagsFUnit is a separate template from LbkEnumFUnit, so an entry in one list does not cover
// the same enum in the other. An enum used in both ways needs an entry in both.
#define PAVIK_LBK_FLAGS_FUNITS(X)                                                                      \
    X((Quor::Ferlo::Zenkot::LbkFlagsFUnit<Quor::Ferlo::Zenkot::LSEventFilter::Enum>))                  \
    X((Quor::Ferlo::Zenkot::LbkFlagsFUnit<Quor::Ferlo::Zenkot::PSEventFilter::Enum>))                  \
    X((Quor::Ferlo::Zenkot::LbkFlagsFUnit<Quor::Ferlo::Zenkot::BtnEventFilter::Enum>))                 \
    X((Quor::Ferlo::Zenkot::LbkFlagsFUnit<Quor::Ferlo::Zenkot::ELFailureStatus::Enum>))                \
    X((Quor::Ferlo::Zenkot::LbkFlagsFUnit<Quor::Ferlo::Zenkot::ELEmergencyStatus::Enum>))              \
    X((Quor::Ferlo::Zenkot::LbkFlagsFUnit<Quor::Ferlo::Zenkot::ELHardwiredSettings::Enum>))

// Qt's quint8 and quint16 are other names for these two types, so code that writes
// LbkNValFUnit<quint8> gets the first entry. Listing the quint8 spelling as well would be a
// duplicate.
#define PAVIK_LBK_NVAL_FUNITS(X)                                                                       \
    X((Quor::Ferlo::Zenkot::LbkNValFUnit<unsigned char>))                                              \
    X((Quor::Ferlo::Zenkot::LbkNValFUnit<unsigned short>))

// The number is the entry count N and part of the type, so 16 and 32 entries are separate
// specializations. With N = 16 the bool unit starts as (0, false) to (15, false), and a set pair
// with index 16 is ignored. Only the named class is covered: bases such as
// LbkIdxValVectorFUnit<bool, 16>, which holds data() and set(), are still instantiated implicitly.
#define PAVIK_LBK_VECTOR_FUNITS(X)                                                                     \
    X((Quor::Ferlo::Zenkot::quint8LbkValVectorFUnit<1>))                                               \
    X((Quor::Ferlo::Zenkot::boolLbkIdxValVectorFUnit<16>))                                             \
    X((Quor::Ferlo::Zenkot::boolLbkIdxValVectorFUnit<32>))                                             \
    X((Quor::Ferlo::Zenkot::quint8LbkIdxValVectorFUnit<16>))

// The lists follow each other without a separator, so X must produce a complete declaration with
// its own semicolon. A new family list has to be added here too, or its units are neither declared
// extern nor instantiated in the library.
#define PAVIK_LBK_ALL_FUNITS(X)                                                                        \
    PAVIK_LBK_FUNITS(X)                                                                                \
    PAVIK_LBK_ENUM_FUNITS(X)                                                                           \
    PAVIK_LBK_FLAGS_FUNITS(X)                                                                          \
    PAVIK_LBK_NVAL_FUNITS(X)                                                                           \
    PAVIK_LBK_VECTOR_FUNITS(X)

// Strips the parentheses of a list entry: placed before (LbkFUnit<bool>), it takes them as its own
// argument list and yields LbkFUnit<bool>. The parentheses keep a type with a comma in its
// template arguments together as one macro argument, and the variadic form passes that comma
// through. It stays defined after this header because lbkinstances.cpp needs it as well.
#define PAVIK_LBK_UNPAREN(...) __VA_ARGS__
// The expansion lands at global scope, which is why the entries spell out their namespaces.
#define PAVIK_LBK_EXTERN_TEMPLATE(T) extern template class PAVIK_LBK_UNPAREN T;
// In lbkinstances.cpp these declarations come before the definitions, the order C++ requires when
// one source file contains both.
PAVIK_LBK_ALL_FUNITS(PAVIK_LBK_EXTERN_TEMPLATE)
#undef PAVIK_LBK_EXTERN_TEMPLATE
