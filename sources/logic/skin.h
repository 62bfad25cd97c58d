#pragma once

#include "logic/colorsblocks.h"

#include <QColor>
#include <QObject>
#include <QVariant>

// A colour of the skin: a public field, a read-write property and a signal
// of its own. A write that changes nothing emits nothing.
#define FERLO_SKIN_COLOUR(NAME) \
    Q_PROPERTY(QColor NAME MEMBER NAME NOTIFY NAME##Changed) \
public: \
    QColor NAME;

// A block of the skin: a public field and a property whose every write
// stores the copy and emits its signal (blocks always compare different).
#define FERLO_SKIN_BLOCK(TYPE, NAME) \
    Q_PROPERTY(Quor::Ferlo::Logic::TYPE NAME MEMBER NAME NOTIFY NAME##Changed) \
public: \
    TYPE NAME;

namespace Quor::Ferlo::Logic {

// The colours of the interface, created by the view from a skin file
// ("qrc:/Classic/Skins/<name>.qml", whose root is SkinSettings) and
// published to QML as "Skin". The class carries no palette: until the
// file's bindings apply, every colour is invalid (the blocks' `invalid`
// and `invisible` transparent) and every thickness 0. Code reads the
// fields directly; QML writes go through the properties.
class Skin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "SkinSettings")

    FERLO_SKIN_COLOUR(goodState)
    FERLO_SKIN_COLOUR(badState)
    FERLO_SKIN_COLOUR(constractionEdge)
    FERLO_SKIN_COLOUR(settingsMain)
    FERLO_SKIN_COLOUR(divider)
    FERLO_SKIN_COLOUR(iconSystem1)
    FERLO_SKIN_COLOUR(iconSystem2)
    FERLO_SKIN_COLOUR(iconSystem3)
    FERLO_SKIN_COLOUR(sideBarBackground)
    FERLO_SKIN_COLOUR(helpBarSectionDivider)
    FERLO_SKIN_COLOUR(engineryLightBound)
    FERLO_SKIN_COLOUR(buttonBlackBorderNormal)
    FERLO_SKIN_COLOUR(buttonBlackBorderHighLight)
    FERLO_SKIN_COLOUR(buttonGrayBorderNormal)
    FERLO_SKIN_COLOUR(navSurface)
    FERLO_SKIN_COLOUR(navButtonBackground)
    FERLO_SKIN_COLOUR(navButtonTextUnpressed)
    FERLO_SKIN_COLOUR(navButtonTextPressed)
    FERLO_SKIN_COLOUR(statusButtonText)
    FERLO_SKIN_COLOUR(inspectorBarSelected)

    FERLO_SKIN_BLOCK(ApplicationColors, application)
    FERLO_SKIN_BLOCK(WindowColors, window)
    FERLO_SKIN_BLOCK(SubgineryColors, subginery)
    FERLO_SKIN_BLOCK(CommonBarColors, commonBar)
    FERLO_SKIN_BLOCK(LightingSubgineryColors, lighting)
    FERLO_SKIN_BLOCK(AccessSubgineryColors, access)
    FERLO_SKIN_BLOCK(MultiroomSubgineryColors, multiroom)
    FERLO_SKIN_BLOCK(WaterSubgineryColors, water)
    FERLO_SKIN_BLOCK(ClimateSubgineryColors, climate)
    FERLO_SKIN_BLOCK(HandlingSubgineryColors, handling)
    FERLO_SKIN_BLOCK(AlarmSubgineryColors, alarm)
    FERLO_SKIN_BLOCK(MechanicsSubgineryColors, mechanic)
    FERLO_SKIN_BLOCK(CoworkingSubgineryColors, coworking)
    FERLO_SKIN_BLOCK(AirSubgineryColors, air)
    FERLO_SKIN_BLOCK(ShadingSubgineryColors, shading)
    FERLO_SKIN_BLOCK(GenericSubgineryColors, generic)
    FERLO_SKIN_BLOCK(HeatingSubgineryColors, heating)
    FERLO_SKIN_BLOCK(CoolingSubgineryColors, cooling)
    FERLO_SKIN_BLOCK(ElectricitySubgineryColors, electricity)
    FERLO_SKIN_BLOCK(GasSubgineryColors, gas)

public:
    explicit Skin(QObject *parent = nullptr);
    ~Skin() override;

    // The main colour of the block of that subginery kind (0 Lighting to 15
    // Gas); opaque white for any other number.
    Q_INVOKABLE QColor getColorBySubginery(int subginery) const;

    // A value named by a path of one or two parts: a property of the skin
    // ("goodState", "cm") or a member of one of its blocks
    // ("application.system1"). Anything else gives an invalid variant; more
    // than two parts is also logged.
    static QVariant valueByPath(const QObject *skin, const QString &path);

signals:
    void goodStateChanged();
    void badStateChanged();
    void constractionEdgeChanged();
    void settingsMainChanged();
    void dividerChanged();
    void iconSystem1Changed();
    void iconSystem2Changed();
    void iconSystem3Changed();
    void sideBarBackgroundChanged();
    void helpBarSectionDividerChanged();
    void engineryLightBoundChanged();
    void buttonBlackBorderNormalChanged();
    void buttonBlackBorderHighLightChanged();
    void buttonGrayBorderNormalChanged();
    void navSurfaceChanged();
    void navButtonBackgroundChanged();
    void navButtonTextUnpressedChanged();
    void navButtonTextPressedChanged();
    void statusButtonTextChanged();
    void inspectorBarSelectedChanged();
    void applicationChanged();
    void windowChanged();
    void subgineryChanged();
    void commonBarChanged();
    void accessChanged();
    void lightingChanged();
    void airChanged();
    void shadingChanged();
    void mechanicChanged();
    void handlingChanged();
    void alarmChanged();
    void climateChanged();
    void waterChanged();
    void coworkingChanged();
    void multiroomChanged();
    void genericChanged();
    void heatingChanged();
    void coolingChanged();
    void electricityChanged();
    void gasChanged();
};

// The channel-wise blend (1 - t) * a + t * b of two colours, alpha
// included; t = 0 gives a, t = 1 gives b.
QColor mixColors(const QColor &a, const QColor &b, double t);

} // namespace Quor::Ferlo::Logic

#undef FERLO_SKIN_COLOUR
#undef FERLO_SKIN_BLOCK
