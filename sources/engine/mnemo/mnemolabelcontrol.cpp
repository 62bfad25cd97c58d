/*
 * Decides when a piece of equipment has a balloon over the scene and picks the class that fills
 * it. createMnemoLabelControl goes from enginery type to class name to a creator in a
 * mutex-guarded table, and the new label registers with its equipment control and its area. From
 * then on updateLabel compares wanted() with the presence of the item and makes or releases it,
 * with rebind called after either step. The item pointer, the control pointer and the presented
 * flag are the state these steps share.
 */
#include "engine/mnemo/mnemolabelcontrol.h"

#include "engine/mnemo/labelcomponents.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/hardwareshell.h"
#include "system/coreoptions.h"

#include <QDebug>
#include <QMutex>

#include <array>

namespace Quor::Ferlo::Engine {

MnemoLabelControl::MnemoLabelControl(QObject *parent, MnemoControl *control, unsigned subginery, int kind)
    : QObject(parent)
    , m_control(control)
    , m_subginery(subginery)
    , m_kind(kind)
{
    if (control)
        control->addLabel(this);
    // The scene, subginery state and option signals reach the label through
    // its area: one connection each there instead of one per label.
    if (MnemoLabelsArea *holder = area())
        holder->followSources();
    const RootUIControl *root = RootUIControl::instance();
    if (root && !root->subgStates().at(int(subginery)))
        qWarning() << "Label of device" << (control ? control->devId() : -1) << "has no subginery state" << subginery;
}

MnemoLabelControl::~MnemoLabelControl()
{
    // Null after controlDestroyed, so a control being torn down is not called back.
    if (m_control)
        m_control->removeLabel(this);
    // The area releases shown labels first; this only covers a label
    // control deleted some other way.
    if (m_item) {
        // rebind is not called here: the derived part is already destroyed and the function is
        // pure virtual in this class. A label that must disconnect its sources needs releaseItem
        // before it is deleted.
        m_item->deleteLater();
        m_item = nullptr;
    }
}

MnemoLabelsArea *MnemoLabelControl::area() const
{
    return qobject_cast<MnemoLabelsArea *>(parent());
}

Mnemo *MnemoLabelControl::scene() const
{
    const MnemoLabelsArea *holder = area();
    return holder ? holder->scene() : nullptr;
}

Logic::Entities::ProviderShell *MnemoLabelControl::firstProvider() const
{
    const Logic::Entities::EngineryShell *equipment = m_control ? m_control->equipment() : nullptr;
    if (!equipment || equipment->providers().isEmpty())
        return nullptr;
    return equipment->providers().constFirst().data();
}

bool MnemoLabelControl::wanted()
{
    // Only the sixteen kinds have a state; a group outside them never shows.
    if (!m_control || m_subginery >= unsigned(SubgStatesVec::Count))
        return false;
    if (!m_presented || !wantsLabel())
        return false;
    const System::CoreOptions *options = System::CoreOptions::instance();
    if (!(options && options->labelsOnAllLevels()) && !m_control->active())
        return false;
    const Mnemo *mnemo = scene();
    const QSet<qint32> highlighted = mnemo ? mnemo->highlightControls() : QSet<qint32>();
    // An empty set means no highlight, so nothing is held back; with {7, 9} only the labels of
    // devices 7 and 9 stay.
    return highlighted.isEmpty() || highlighted.contains(m_control->devId());
}

void MnemoLabelControl::updateLabel()
{
    const bool show = wanted();
    if (show && !m_item) {
        MnemoLabelsArea *holder = area();
        MnemoLabel *item = holder ? LabelComponents::create(holder->labelEngine(), m_kind) : nullptr;
        // m_item stays null, so the next updateLabel tries again.
        if (!item)
            return;
        // Set before the parent item: joining the area fires childrenChanged, and updatePositions
        // finds the new balloon through item().
        m_item = item;
        m_item->setParentItem(holder);
        rebind();
    } else if (!show && m_item) {
        releaseItem();
    }
}

void MnemoLabelControl::releaseItem()
{
    if (!m_item)
        return;
    LabelComponents::release(m_kind, m_item);
    // Cleared before rebind, which tells coming from going by whether item() is null.
    m_item = nullptr;
    rebind();
}

void MnemoLabelControl::controlDestroyed()
{
    // Derived parts of the control are gone already: nothing may reach it.
    m_control = nullptr;
    m_presented = false;
    releaseItem();
}

namespace {

QMutex &labelTableMutex()
{
    static QMutex mutex;
    return mutex;
}

// Call with labelTableMutex held. The first call runs registerBuiltinLabels under that lock, and
// the QMutex is not recursive, so a registration that called global() or editGlobal() would
// deadlock.
MnemoLabelControlCreators &labelTable()
{
    static MnemoLabelControlCreators creators = [] {
        MnemoLabelControlCreators built;
        registerBuiltinLabels(built);
        return built;
    }();
    return creators;
}

// The label class of each enginery type 0..70; a null entry has none.
constexpr std::array<const char *, 71> s_labelClasses = [] {
    // Starts out all null, so a type not named below has no label: 36 gives
    // "CoworkingLabelControl", 35 nothing.
    std::array<const char *, 71> classes{};
    for (int type : {0, 1, 2, 3, 4, 9})
        classes[size_t(type)] = "LightingLabelControl";
    classes[6] = classes[7] = "SensorLabelControl";
    classes[8] = "LightAreaLabelControl";
    classes[15] = classes[16] = classes[17] = "WaterLabelControl";
    classes[18] = "ClimateLabelControl";
    classes[32] = classes[33] = classes[34] = "ShadingLabelControl";
    classes[36] = "CoworkingLabelControl";
    classes[38] = "VentilationUnitLabelControl";
    for (size_t type = 39; type <= 61; ++type)
        classes[type] = "AirLabelControl";
    classes[64] = "DashboardLabelControl";
    classes[65] = "PortalLabelControl";
    classes[66] = "ButtonLabelControl";
    classes[67] = "SelectorLabelControl";
    classes[68] = "IndicatorLabelControl";
    classes[69] = "RegulatorLabelControl";
    return classes;
}();

} // namespace

MnemoLabelControlCreators MnemoLabelControlCreators::global()
{
    // The copy is made before the lock is released, so the caller can read it without locking.
    QMutexLocker lock(&labelTableMutex());
    return labelTable();
}

void MnemoLabelControlCreators::editGlobal(const std::function<void(MnemoLabelControlCreators &)> &edit)
{
    QMutexLocker lock(&labelTableMutex());
    // edit runs under the lock and must not call global() or editGlobal() itself.
    edit(labelTable());
}

QString mnemoLabelControlClass(Bam::EngineryType::Enum type)
{
    const int t = int(type);
    // The range is tested before the table is read: -1 and 71 both return an empty name.
    if (t < 0 || t >= int(s_labelClasses.size()) || !s_labelClasses[size_t(t)])
        return QString();
    return QLatin1String(s_labelClasses[size_t(t)]);
}

MnemoLabelControl *createMnemoLabelControl(QObject *parent, MnemoControl *control,
                                           const MnemoLabelControlCreators &creators)
{
    if (!control || !control->equipment() || !control->anchor().anchored)
        return nullptr;
    const QString name = mnemoLabelControlClass(control->engineryType());
    if (name.isEmpty())
        return nullptr;
    const auto creator = creators.labels.constFind(name);
    return creator == creators.labels.constEnd() ? nullptr : (*creator)(parent, control);
}

} // namespace Quor::Ferlo::Engine
