#pragma once

#include "bam/attributes/recordtemplates.h"
#include "bam/recordoptions.h"

#include <QColor>
#include <QString>

// Nested records that attribute and descriptor fields point to, alone or in a
// list, and that stand on no descriptor of their own.
namespace Quor::Ferlo::Bam {

// Set-point range and step of a thermoregulator, in kelvin.
class ThermoTarget : public NestedTemplate<ThermoTarget, JsonItem>
{
public:
    static const FieldTable<ThermoTarget> &ownFields();

    qreal min = 0;  // "min", required
    qreal max = 0;  // "max", required
    qreal step = 0; // "step", required
};

// Drawing settings of the scene surfaces whose signature is this character.
class GenericSurface : public NestedTemplate<GenericSurface, JsonItem>
{
public:
    static const FieldTable<GenericSurface> &ownFields();

    char signature = 0;      // "signature", required: first UTF-8 byte of the text
    Shell<QColor> fillColor; // "fillColor"
    Shell<QColor> edgeColor; // "edgeColor"
    Shell<bool> useLight;    // "useLight"
    Shell<bool> writeToDepth; // "writeToDepth"
};

// One light scenario of a dynamic light.
class Scenario : public NestedTemplate<Scenario, JsonItem>
{
public:
    static const FieldTable<Scenario> &ownFields();

    quint32 index = 0;  // "index", required
    quint32 number = 0; // "number", required
    QString name;       // "name", optional
    QColor color;       // "color", required
};

// A DTMF string that a door station accepts, and what it does.
class DtmfCommand : public NestedTemplate<DtmfCommand, JsonItem>
{
public:
    static const FieldTable<DtmfCommand> &ownFields();

    CommandTag::Enum tag = CommandTag::Unlock; // "tag", optional
    QString value;                             // "value", optional
};

// The SIP address shared by both SIP records, read first.
class SipBase : public DescriptorTemplate<SipBase>
{
public:
    static const FieldTable<SipBase> &ownFields();

    QString address; // "address", optional
};

// A SIP account the panel registers with.
class SipTarget : public NestedTemplate<SipTarget, SipBase>
{
public:
    static const FieldTable<SipTarget> &ownFields();

    QString password; // "password", optional; never shown
};

// A door station's SIP address and the DTMF commands it accepts.
class SipSource : public NestedTemplate<SipSource, SipBase>
{
public:
    static const FieldTable<SipSource> &ownFields();

    JsonRecordList<DtmfCommand> dtmfCommands; // "dtmfCommands"
};

// Where a door phone's picture comes from: "id" names the camera enginery.
class Video : public NestedTemplate<Video, JsonItem>
{
public:
    static const FieldTable<Video> &ownFields();

    VideoSource::Enum source = VideoSource::None; // "source", optional
    Shell<qint32> id;                             // "id"
};

} // namespace Quor::Ferlo::Bam
