#pragma once

#include "zenkot/units/jifrlclimate.h"

#include <QObject>

// The interface ids the air kinds answer in their meta-casts.
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLElectricThermoControl, "Zenkot::JIFRLElectricThermoControl")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLWaterHeatExchanger, "Zenkot::JIFRLWaterHeatExchanger")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLWaterAirHeater, "Zenkot::JIFRLWaterAirHeater")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLWaterAirCooler, "Zenkot::JIFRLWaterAirCooler")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLElectricHeater, "Zenkot::JIFRLElectricHeater")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLActiveRecuperator, "Zenkot::JIFRLActiveRecuperator")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLBypassRecuperator, "Zenkot::JIFRLBypassRecuperator")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLFilter, "Zenkot::JIFRLFilter")
