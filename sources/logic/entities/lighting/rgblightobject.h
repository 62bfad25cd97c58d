#pragma once

#include "logic/entities/lighting/colourlightobject.h"

namespace Quor::Ferlo::Logic::Entities {

// An RGB lamp: on, level (simple form only), colour and power.
class RgbLightObject : public GColourLightObject<QRGBBase, QRGBPair, Zenkot::JIFRLRGBDimmer>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "RgbLightObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::ILightingObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLRGBDimmer Quor::Ferlo::Zenkot::JIFRLPowerMeter)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *level READ level CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *color READ color CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *power READ power CONSTANT)
    Q_PROPERTY(bool isSimple READ isSimple CONSTANT)

public:
    RgbLightObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Q_INVOKABLE void switchOn(bool isSingleAction) override { GLightingObject::switchOn(isSingleAction); }
    Q_INVOKABLE void setLevel(uint level, bool isSingleAction)
    {
        requestLevel(m_level, currentLevel(), level, isSingleAction);
    }
    // Nothing when color equals the current colour (QColor equality, the model
    // included); else its 0..10000 form is sent.
    Q_INVOKABLE void setColor(const QColor &color);
};

} // namespace Quor::Ferlo::Logic::Entities
