/*
 * Sets up and colours the parts of the audio and video renderer markers. Each class names its
 * parts as strings of one-letter keys, and its updateColors() pairs the drawn keys with colours of
 * the multiroom palette. No renderer state is read here.
 */
#include "engine/controls/multiroom/renderercontrols.h"

#include "engine/mnemo/mnemosurface.h"
#include "engine/quorview.h"
#include "logic/colorsblocks.h"
#include "logic/skin.h"

#include <QColor>
#include <initializer_list>
#include <utility>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// Without a skin the built-in defaults serve. The result may refer into the current skin, so use
// it at once and don't store it.
const Logic::MultiroomSubgineryColors &multiroomPalette()
{
    static const Logic::MultiroomSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->multiroom : defaults;
}

// Drawn parts, then the parts that answer taps.
void showRendererParts(MnemoControl &control, const char *drawn, const char *picked)
{
    for (const char *key = drawn; *key; ++key)
        control.showPart(*key);
    for (const char *key = picked; *key; ++key)
        control.overlayPart(*key);
}

void fillRendererParts(MnemoControl &control, std::initializer_list<std::pair<char, QColor>> fills)
{
    for (const auto &fill : fills) {
        // A key whose part does not exist is skipped.
        if (MnemoSurface *surface = control.part(fill.first))
            surface->fill = fill.second;
    }
}

} // namespace

void AudioRendererControl::setupParts()
{
    // C answers taps but is not drawn, so updateColors() gives it no colour.
    showRendererParts(*this, "FS", "FSC");
}

void AudioRendererControl::updateColors()
{
    const Logic::MultiroomSubgineryColors &palette = multiroomPalette();
    fillRendererParts(*this, {{'F', palette.audioRendererFrame}, {'S', palette.audioRendererState}});
    MnemoControl::updateColors();
}

void VideoRendererControl::setupParts()
{
    showRendererParts(*this, "FSZ", "FSZC");
}

void VideoRendererControl::updateColors()
{
    const Logic::MultiroomSubgineryColors &palette = multiroomPalette();
    fillRendererParts(*this, {{'F', palette.videoRendererFrame},
                              {'S', palette.videoRendererState},
                              {'Z', palette.videoRendererZone}});
    MnemoControl::updateColors();
}

} // namespace Quor::Ferlo::Engine::Controls
