#pragma once

#include "bam/attributes/descriptors.h"

// Nested records assembled from descriptors: the device entries of a climate
// subginery and the parameter entries of generic engineries. Their keys are
// those of their descriptors, in base order, then their own.
namespace Quor::Ferlo::Bam {

// Whether a climate subginery has this device.
class ObjectPresence : public NestedTemplate<ObjectPresence, PresenceDesc>
{
};

// Whether a climate subginery has a thermoregulator, and what it offers.
class ThermoregulatorPresence : public NestedTemplate<ThermoregulatorPresence, PresenceDesc, ThermoControlDesc>
{
};

// Title and colour of a button state.
class ValueParams : public NestedTemplate<ValueParams, GenericBaseParamsDesc>
{
};

// One selectable mode of a selector.
class ModeParams : public NestedTemplate<ModeParams, GenericBaseParamsDesc, GenericIdxParamsDesc>
{
};

// One measured value shown by an indicator.
class MetricParams : public NestedTemplate<MetricParams, GenericBaseParamsDesc, GenericIdxParamsDesc>
{
public:
    static const FieldTable<MetricParams> &ownFields();

    QString units;         // "units", optional
    QString valueTemplate; // "template", optional: how the value is shown
    Shell<bool> loggable;  // "loggable"
    Shell<bool> trendable; // "trendable"
    Shell<bool> labelable; // "labelable"
};

// One alarm signal shown by an indicator.
class AlarmParams : public NestedTemplate<AlarmParams, GenericBaseParamsDesc, GenericIdxParamsDesc>
{
public:
    static const FieldTable<AlarmParams> &ownFields();

    Shell<bool> labelable;   // "labelable"
    Shell<bool> confirmable; // "confirmable"
    Shell<quint32> level;    // "level"
};

// One input form of an editor.
class FormParams : public NestedTemplate<FormParams, GenericBaseParamsDesc, GenericIdxParamsDesc>
{
public:
    static const FieldTable<FormParams> &ownFields();

    Shell<bool> loggable;    // "loggable"
    Shell<bool> confirmable; // "confirmable"
};

} // namespace Quor::Ferlo::Bam
