#pragma once

#include <QUrl>

class QQmlEngine;

namespace Quor::Ferlo::Engine {

class MnemoLabel;

// The label kinds, each with its QML component.
enum class LabelKind : int {
    Text = 0,      // "Common/Labels/TextLabel.qml"
    Coworking = 1, // "Subginery/Coworking/CoworkingResLabel.qml"
    List = 2,      // "Common/Labels/ListLabel.qml"
    Params = 3,    // "Common/Labels/ParamsLabel.qml"
};

// The label components of each QML engine, shared by the labels areas of
// that engine: the first area to load makes them, the last to clear deletes
// them, so an area never meets another's deleted components. A component
// that does not load (or makes no MnemoLabel) gives no label: create answers
// null and says why once per component.
//
// Threads: GUI thread only.
class LabelComponents
{
public:
    static constexpr int kindCount = 4;

    // The component file of a kind; empty outside 0..3.
    static QUrl url(int kind);

    // One more area of engine: the first makes the four components.
    static void load(QQmlEngine *engine);
    // One area fewer: the last deletes the components.
    static void clear(QQmlEngine *engine);
    // How many areas of engine hold the components.
    static int users(QQmlEngine *engine);

    // A new label of the kind (owned by the caller, no parent), or null when
    // the engine has no such component or it does not make a MnemoLabel.
    static MnemoLabel *create(QQmlEngine *engine, int kind);
    // Takes the item off the scene and deletes it at once.
    static void release(int kind, MnemoLabel *item);
};

} // namespace Quor::Ferlo::Engine
