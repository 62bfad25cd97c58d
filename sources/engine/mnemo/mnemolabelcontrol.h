#pragma once

#include "app/classkey.h"
#include "bam/entitykinds.h"
#include "engine/mnemo/mnemocontrol.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QQmlEngine;

namespace Quor::Ferlo::Logic::Entities {
class ProviderShell;
}

namespace Quor::Ferlo::Engine {

class Mnemo;
class MnemoLabel;
class MnemoLabelsArea;

// The base of every label over the scene: one per labelled equipment
// control, a child of the labels area. It decides when its label item must
// exist (updateLabel), makes it from its kind's component and deletes it
// again; the derived class fills it.
//
// The label is wanted while the control is placed in the shown location
// (presented), the class wants it (wantsLabel), the control is active or
// labels show on all levels, and the scene highlights no device or this
// one. Its subginery must name one of the sixteen subginery states.
//
// Contract of a derived class: rebind runs right after the item came or
// went. With an item it connects the equipment's sources to its fill
// routine and fills; without one it disconnects them, and must not rely on
// control(): the label also goes when its equipment control is destroyed.
// Threads: GUI thread.
class MnemoLabelControl : public QObject
{
public:
    // parent is the labels area; control is not owned.
    MnemoLabelControl(QObject *parent, MnemoControl *control, unsigned subginery, int kind);
    ~MnemoLabelControl() override;

    MnemoLabel *item() const { return m_item; }
    unsigned subginery() const { return m_subginery; }
    int kind() const { return m_kind; }
    // Null once the equipment control is gone.
    MnemoControl *control() const { return m_control; }
    bool presented() const { return m_presented; }
    void setPresented(bool presented) { m_presented = presented; }
    MnemoLabelsArea *area() const;
    // The scene the area covers (the area's QObject parent); null without one.
    Mnemo *scene() const;
    // The first provider of the control's enginery; null without one.
    Logic::Entities::ProviderShell *firstProvider() const;

    // Makes or deletes the item as the label is now wanted or not.
    void updateLabel();
    // The label goes as when it stops being wanted: the item is deleted
    // and rebind runs without it. Nothing without an item.
    void releaseItem();

    // The control goes (its destructor tells): the label lets go of it and
    // of its item.
    void controlDestroyed();

    virtual void rebind() = 0;
    // The class's own condition for showing the label now.
    virtual bool wantsLabel() = 0;
    // Rebuilds the label's texts (the language changed).
    virtual void updateContent() = 0;

private:
    bool wanted();

    QPointer<MnemoControl> m_control;
    unsigned m_subginery;
    int m_kind;
    bool m_presented = false;
    MnemoLabel *m_item = nullptr;
};

// How the labels area makes the label control of each label class: one
// creator per class name (mnemoLabelControlClass names the class of an
// enginery type). The equipment families register their classes; a class
// without a creator makes no label.
struct MnemoLabelControlCreators
{
    // parent is the labels area; returns a new label control or null.
    using Creator = std::function<MnemoLabelControl *(QObject *parent, MnemoControl *control)>;

    QHash<QString, Creator> labels;

    bool has(const QString &className) const { return labels.contains(className); }

    // A copy of the process-wide table.
    static MnemoLabelControlCreators global();
    // Changes the process-wide table; for start-up, before any scene shows.
    static void editGlobal(const std::function<void(MnemoLabelControlCreators &)> &edit);

    template<typename T>
    static Creator label()
    {
        return [](QObject *parent, MnemoControl *control) -> MnemoLabelControl * { return new T(parent, control); };
    }
    // Files T under its own class name (the name mnemoLabelControlClass gives).
    template<typename T>
    void add()
    {
        labels.insert(classKey<T>(), label<T>());
    }
};

// Fills the process-wide table with the label classes of the equipment
// families (one call per family, in engine/controls/builtinregistry.cpp).
// Runs once, on the first use.
void registerBuiltinLabels(MnemoLabelControlCreators &creators);

// The label class of an enginery type, empty for the types that have none
// (DynamicLight, 10 to 14, 19 to 31, 35, Workplace, the air pipes, Editor,
// Unknown and anything outside 0..70).
QString mnemoLabelControlClass(Bam::EngineryType::Enum type);

// The label control of an anchored control whose type has a label class
// with a creator; null otherwise.
MnemoLabelControl *createMnemoLabelControl(QObject *parent, MnemoControl *control,
                                           const MnemoLabelControlCreators &creators = MnemoLabelControlCreators::global());

} // namespace Quor::Ferlo::Engine
