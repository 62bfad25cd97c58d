#pragma once

#include "engine/mnemo/mnemolabelcontrol.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <optional>
#include <vector>

namespace Quor::Ferlo::Engine {

class Mnemo;

// The QML item "LabelsArea" declared inside the scene item and filling it:
// owns one label control per anchored equipment control of the scene's
// models, and places, scales and hides the shown labels by projecting their
// anchors with the scene's camera. Positions follow the arrangement, the
// walls' label visibility, new label items and the balloon scale setting;
// they are not recomputed per frame. The area passes the scene's highlight,
// the subginery states' and the label options' changes on to its label
// controls, so a site's many labels hold no connection each to them.
//
// Invariants: every label control is a QObject child of the area, held in
// labelControls in creation order; a shown label's item has the area as
// its parent item and no QObject parent. Before a label control goes, its
// shown label takes the normal release (the item deleted, rebind without
// it), so its sources disconnect and its providers unsubscribe.
// Threads: GUI thread.
class MnemoLabelsArea : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LabelsArea")

public:
    explicit MnemoLabelsArea(QQuickItem *parent = nullptr);
    ~MnemoLabelsArea() override;

    const std::vector<MnemoLabelControl *> &labelControls() const { return m_labelControls; }
    // The scene item: the area's QObject parent.
    Mnemo *scene() const;
    // The engine whose label components the area uses: its own QML engine,
    // else the main view's. Fixed at completion.
    QQmlEngine *labelEngine() const { return m_engine; }

    // The label table the next rebuild uses (the process-wide one by default).
    void setLabelCreators(const MnemoLabelControlCreators &creators) { m_creators = creators; }
    // Releases every shown label, then deletes the label controls.
    void deleteLabelControls();
    // Connects the area to the scene, subginery states and options that
    // exist now, unless it follows these already; a label control calls it
    // as it is made.
    void followSources();

public slots:
    void modelsChanged();
    void updatePositions();
    void updatePresented();

protected:
    void componentComplete() override;

private:
    // The label controls re-decide their items; subginery -1 means all.
    void updateLabels(int subginery);
    void updateContents();

    std::vector<MnemoLabelControl *> m_labelControls;
    std::vector<QMetaObject::Connection> m_sources;
    // What m_sources connect to: the scene, the options, then each state.
    std::vector<const QObject *> m_followed;
    std::optional<MnemoLabelControlCreators> m_creators;
    QPointer<QQmlEngine> m_engine;
};

} // namespace Quor::Ferlo::Engine
