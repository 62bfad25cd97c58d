/*
 * Picks the drawn and overlay parts of the pool and water meter scene controls and colours them
 * from one shared palette. The pool takes its colours during setup, while the meter takes them in
 * updateColors, so only the meter picks up a changed palette on a later colour update.
 */
#include "engine/controls/water/watercontrols.h"

#include "engine/quorview.h"
#include "logic/skin.h"

namespace Quor::Ferlo::Engine::Controls {

namespace {

// Returns a reference, so the fallback used while there is no skin has to be static to outlive the
// call.
const Logic::WaterSubgineryColors &waterPalette()
{
    static const Logic::WaterSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->water : defaults;
}

void fill(MnemoControl &control, char key, const QColor &colour)
{
    if (MnemoSurface *surface = control.part(key))
        surface->fill = colour;
}

} // namespace

void PoolControl::setupParts()
{
    showPart('F');
    showPart('Z');
    overlayPart('F');
    overlayPart('Z');
    overlayPart('C');
    const Logic::WaterSubgineryColors &water = waterPalette();
    fill(*this, 'F', water.poolControlFrame);
    fill(*this, 'Z', water.poolControlZone);
    fill(*this, 'C', water.poolControlClick);
}

void WaterMeterControl::setupParts()
{
    showPart('S');
    showPart('P');
    overlayPart('C');
    overlayPart('S');
    overlayPart('P');
}

void WaterMeterControl::updateColors()
{
    using E = Bam::EngineryType;
    const Logic::WaterSubgineryColors &water = waterPalette();
    QColor body;
    switch (engineryType()) {
    case E::ColdWaterMeter:
        body = water.waterMeterColdFill;
        break;
    case E::HotWaterMeter:
        body = water.waterMeterHotFill;
        break;
    case E::WasteWaterMeter:
        body = water.waterMeterWasteFill;
        break;
    default:
        break;
    }
    // A type outside the three meter kinds leaves body invalid, and the fill of 'S' then stays as
    // it was.
    if (body.isValid())
        fill(*this, 'S', body);
    fill(*this, 'P', water.main);
    MnemoControl::updateColors();
}

} // namespace Quor::Ferlo::Engine::Controls
