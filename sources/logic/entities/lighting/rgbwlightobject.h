#pragma once

#include "logic/entities/lighting/colourlightobject.h"

namespace Quor::Ferlo::Logic::Entities {

// An RGBW lamp: an RGB lamp with a white channel (0..255 to QML, 0..10000
// in the colour channel's value).
class RgbwLightObject : public GColourLightObject<QRGBWhite, QRGBWData, Zenkot::JIFRLRGBWDimmer>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "RgbwLightObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::ILightingObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLRGBWDimmer Quor::Ferlo::Zenkot::JIFRLPowerMeter)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *level READ level CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *color READ color CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *power READ power CONSTANT)
    Q_PROPERTY(bool isSimple READ isSimple CONSTANT)

public:
    RgbwLightObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Q_INVOKABLE void switchOn(bool isSingleAction) override { GLightingObject::switchOn(isSingleAction); }
    Q_INVOKABLE void setLevel(uint level, bool singleAction)
    {
        requestLevel(m_level, currentLevel(), level, singleAction);
    }
    // Nothing when both equal the current colour (QColor equality) and white.
    Q_INVOKABLE void setColorAndWhite(const QColor &color, uint white);

    // 0..255.
    int currentWhite() const { return m_colour.stored().value.white255(); }
};

} // namespace Quor::Ferlo::Logic::Entities
