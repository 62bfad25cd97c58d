#pragma once

#include "json/jsonconverters.h"

#include <QObject>

// Options of single project records. Keys are the words of the project files,
// spelled as they have always been ("cvs", "IndecesSchema").
namespace Quor::Ferlo::Bam {

// Numbered as Qt's cryptographic hash algorithms.
class HashType
{
    Q_GADGET
public:
    enum Enum : int { None = -1, Md5 = 1, Sha1 = 2, Sha256 = 4, Sha384 = 5, Sha512 = 6 };
    Q_ENUM(Enum)
};

class Algorithm
{
    Q_GADGET
public:
    enum Enum : int { candles = 0, integral = 1, raw = 2 };
    Q_ENUM(Enum)
};

class Encoding
{
    Q_GADGET
public:
    enum Enum : int { json = 0, cvs = 1 };
    Q_ENUM(Enum)
};

class RecipeType
{
    Q_GADGET
public:
    enum Enum : int { Simple = 0, Rgb, Rgbw, Bridge, Trigger, Piecemeal, Double, Measurable, Manageable };
    Q_ENUM(Enum)
};

class IngredientType
{
    Q_GADGET
public:
    enum Enum : int {
        Solid = 0,
        Red,
        Green,
        Blue,
        White,
        Cool,
        Warm,
        Master,
        Slave,
        IsTriggered,
        IsGuarded,
        Closeness,
        Angle,
        Switch,
        Sensor,
        Actuation,
        Luminosity,
        Presence,
        Button,
    };
    Q_ENUM(Enum)
};

class IndicatorType
{
    Q_GADGET
public:
    enum Enum : int { Motion = 0, Sonic, Dry1, Dry2, UniversalSwitch1, UniversalSwitch2 };
    Q_ENUM(Enum)
};

class AlarmType
{
    Q_GADGET
public:
    enum Enum : int { GeneralPurpose = 0, Smoke, CO, CO2, Heat, WaterLeak };
    Q_ENUM(Enum)
};

class CodecType
{
    Q_GADGET
public:
    enum Enum : int { Auto = 0, Mxpeg = 1, Mjpeg = 2 };
    Q_ENUM(Enum)
};

class PlayerType
{
    Q_GADGET
public:
    enum Enum : int { Auto = 0, FFmpeg = 1, QmlVideo = 2 };
    Q_ENUM(Enum)
};

class CloseDirection
{
    Q_GADGET
public:
    enum Enum : int { CloseCenter = 0, CloseRight = 1, CloseLeft = 2, CloseDown = 3 };
    Q_ENUM(Enum)
};

class PanelType
{
    Q_GADGET
public:
    enum Enum : int { Quorin407 = 0, X86FullHD, Advantech520C, Nexus7, Nexus10, Nexus };
    Q_ENUM(Enum)
};

// Whom a bus command addresses; also carried by protocol payloads.
class BusBinding
{
    Q_GADGET
public:
    enum Enum : int { Broadcast = 0, Group = 1, Device = 2 };
    Q_ENUM(Enum)
};

class CommandTag
{
    Q_GADGET
public:
    enum Enum : int { Unlock = 0 };
    Q_ENUM(Enum)
};

class VideoSource
{
    Q_GADGET
public:
    enum Enum : int { None = 0, Camera = 1 };
    Q_ENUM(Enum)
};

class VerticesSchema
{
    Q_GADGET
public:
    enum Enum : int { Default = 0 };
    Q_ENUM(Enum)
};

class IndecesSchema
{
    Q_GADGET
public:
    enum Enum : int { Default = 0 };
    Q_ENUM(Enum)
};

class CornerAnchor
{
    Q_GADGET
public:
    enum Enum : int { LeftUp = 0, LeftDown = 1, RightUp = 2, RightDown = 3 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Bam

// Converters of the options read through the field readers. A non-string
// value is reported with the type name and gives the first key (value 0).
namespace Quor::Ferlo {
template<> Bam::IngredientType::Enum fromJsonValue<Bam::IngredientType::Enum>(const QJsonValue &value);
template<> Bam::RecipeType::Enum fromJsonValue<Bam::RecipeType::Enum>(const QJsonValue &value);
template<> Bam::IndicatorType::Enum fromJsonValue<Bam::IndicatorType::Enum>(const QJsonValue &value);
template<> Bam::AlarmType::Enum fromJsonValue<Bam::AlarmType::Enum>(const QJsonValue &value);
template<> Bam::CodecType::Enum fromJsonValue<Bam::CodecType::Enum>(const QJsonValue &value);
template<> Bam::PlayerType::Enum fromJsonValue<Bam::PlayerType::Enum>(const QJsonValue &value);
template<> Bam::CloseDirection::Enum fromJsonValue<Bam::CloseDirection::Enum>(const QJsonValue &value);
template<> Bam::PanelType::Enum fromJsonValue<Bam::PanelType::Enum>(const QJsonValue &value);
template<> Bam::BusBinding::Enum fromJsonValue<Bam::BusBinding::Enum>(const QJsonValue &value);
template<> Bam::CommandTag::Enum fromJsonValue<Bam::CommandTag::Enum>(const QJsonValue &value);
template<> Bam::VideoSource::Enum fromJsonValue<Bam::VideoSource::Enum>(const QJsonValue &value);
template<> Bam::VerticesSchema::Enum fromJsonValue<Bam::VerticesSchema::Enum>(const QJsonValue &value);
template<> Bam::IndecesSchema::Enum fromJsonValue<Bam::IndecesSchema::Enum>(const QJsonValue &value);
// Reported as "AlgorithmType::Enum", the name the chart service's logs know.
template<> Bam::Algorithm::Enum fromJsonValue<Bam::Algorithm::Enum>(const QJsonValue &value);
template<> Bam::Encoding::Enum fromJsonValue<Bam::Encoding::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo
