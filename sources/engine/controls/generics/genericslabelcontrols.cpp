/*
 * Decides when a generic control shows a label and fills that label from the equipment's channels
 * and the project's parameters. The rule is a set of static functions because the text labels and
 * the indicator's label have different base classes and both need it. A rebind renews the
 * connections, where the kind has some, and then calls updateContent, which clears the label and
 * builds it anew from the current state, so nothing of an earlier state survives. The indicator's
 * label also answers clicks, by gathering the chart assistants of its metrics and opening a bar
 * with them.
 */
#include "engine/controls/generics/genericslabelcontrols.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/controls/generics/genericscontrol.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "zenkot/units/storedchannel.h"

#include <QLocale>
#include <QMetaObject>
#include <QVariantMap>

#include <vector>

namespace Quor::Ferlo::Engine {

using Controls::GenericsControl;

// Gives null for a null control as well as for one of another kind, so the callers need only one
// check.
Controls::GenericsControl *GenericsLabelRule::genericsControl(MnemoControl *control)
{
    return qobject_cast<GenericsControl *>(control);
}

// The equipment's hideLabel wins over everything else, full-screen mode included. A control
// without a generic object counts as not hidden.
bool GenericsLabelRule::wanted(MnemoControl *control, unsigned subginery)
{
    const GenericsControl *generic = genericsControl(control);
    if (!generic)
        return false;
    if (const Logic::Entities::IGenericObject *object = generic->generic()) {
        if (object->hideLabel())
            return false;
    }
    return Controls::subgineryExclusive(subginery) || generic->fullScreenMode();
}

QColor GenericsLabelRule::colour(unsigned subginery)
{
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->getColorBySubginery(int(subginery)) : QColor(Qt::white);
}

QString GenericsLabelRule::deviceText(MnemoControl *control)
{
    // A missing control, a control of another kind and a missing object all end in the same empty
    // text, which the callers replace or leave out as suits their kind.
    const GenericsControl *generic = genericsControl(control);
    Logic::Entities::IGenericObject *object = generic ? generic->generic() : nullptr;
    return object ? object->title()->stored().value : QString();
}

void GenericsLabelRule::follow(MnemoLabelControl *label, MnemoControl *control)
{
    // The label is the receiver, so Qt drops the connection when either the label or the control
    // is destroyed.
    if (GenericsControl *generic = genericsControl(control))
        QObject::connect(generic, &GenericsControl::fullScreenModeChanged, label, &MnemoLabelControl::updateLabel);
}

namespace {

// Runs while the base class is still being constructed, so it relies on the control alone; without
// one the label belongs to the Generics subginery.
unsigned genericsLabelGroup(const MnemoControl *control)
{
    return control ? unsigned(control->group()) : unsigned(Bam::SubgineryType::Generics);
}

// A channel of the equipment by its property name; null without one.
IStoredChannelProp *genericsChannel(MnemoControl *control, const char *name)
{
    // The lookup goes through Qt's property system: a misspelt name compiles and simply gives
    // null, so the names passed by the rebind overrides must match the equipment's properties.
    QObject *equipment = control ? control->equipment() : nullptr;
    return equipment ? equipment->property(name).value<IStoredChannelProp *>() : nullptr;
}

} // namespace

GenericsTextLabelControl::GenericsTextLabelControl(QObject *parent, MnemoControl *control)
    : MnemoTextLabelControl(parent, control, genericsLabelGroup(control))
{
    GenericsLabelRule::follow(this, control);
}

void GenericsTextLabelControl::rebindChannel(const char *channel)
{
    // Dropping the old connection first keeps repeated rebinds from piling up, which would refill
    // the label several times for one change. It also comes before the item check, so a label that
    // lost its item stops listening.
    disconnect(m_channel);
    if (!item())
        return;
    if (IStoredChannelProp *source = genericsChannel(control(), channel))
        m_channel = connect(source, &QMutable::changed, this, [this] { updateContent(); });
    // Fills once right away, even without a channel, as changed() only tells of later changes.
    updateContent();
}

void SelectorLabelControl::updateContent()
{
    clearText();
    const QColor colour = GenericsLabelRule::colour(subginery());
    const QString text = GenericsLabelRule::deviceText(control());
    // A selector is never left unnamed: without a device text, device 12 is shown as "id:12", and
    // a label without a control as "id:-1".
    setValue(text.isEmpty() ? QStringLiteral("id:%1").arg(control() ? control()->devId() : -1) : escaped(text));
    setTextColor(colour);
    auto *selector = control() ? qobject_cast<Logic::Entities::SelectorObject *>(control()->equipment()) : nullptr;
    // While the mode is unknown only the first text is shown; clearText has already removed the
    // previous mode.
    if (!selector || !selector->mode()->stored().isValid())
        return;
    const QString &current = selector->mode()->stored().value;
    // The first mode with the current name is used. If the project lists none by that name, the
    // optional text stays empty.
    for (const Logic::Entities::ModeParams &mode : selector->modesParams()) {
        if (mode.name != current)
            continue;
        setOptional(escaped(mode.title.isEmpty() ? mode.name : mode.title));
        setOptionalColor(mode.color.isValid() ? mode.color : colour);
        return;
    }
}

void ButtonLabelControl::updateContent()
{
    clearText();
    const QColor colour = GenericsLabelRule::colour(subginery());
    const QString text = GenericsLabelRule::deviceText(control());
    // Unlike the selector there is no fallback to the device id: without a device text only the
    // state is shown.
    if (!text.isEmpty()) {
        setValue(escaped(text));
        setTextColor(colour);
    }
    auto *button = control() ? qobject_cast<Logic::Entities::ButtonObject *>(control()->equipment()) : nullptr;
    if (!button || !button->on()->stored().isValid())
        return;
    const bool on = button->on()->stored().value;
    const Logic::Entities::ButtonParams params = on ? button->onParams() : button->offParams();
    // The project's title is escaped, while the language's own text goes in as it stands.
    setOptional(params.title.isEmpty()
                    ? Langpack::textOf(on ? "genericsEngineryButtonOn" : "genericsEngineryButtonOff")
                    : escaped(params.title));
    // A state without a colour of its own is drawn in the label's, not
    // in an invalid (invisible) one.
    setOptionalColor(params.color.isValid() ? params.color : colour);
}

void RegulatorLabelControl::updateContent()
{
    clearText();
    const QColor colour = GenericsLabelRule::colour(subginery());
    const QString text = GenericsLabelRule::deviceText(control());
    if (!text.isEmpty()) {
        setValue(escaped(text));
        setTextColor(colour);
    }
    auto *regulator = control() ? qobject_cast<Logic::Entities::RegulatorObject *>(control()->equipment()) : nullptr;
    if (!regulator || !regulator->level()->stored().isValid())
        return;
    // The number itself is handed over, not a formatted text, so nothing is rounded here.
    setOptional(QVariant(regulator->level()->stored().value));
    setOptionalColor(colour);
}

// No channel is watched: the name is read when the label is filled.
void DashboardLabelControl::rebind()
{
    if (item())
        updateContent();
}

void DashboardLabelControl::updateContent()
{
    clearText();
    const Logic::Entities::EngineryShell *equipment = control() ? control()->equipment() : nullptr;
    setValue(equipment ? escaped(equipment->name()) : QString());
    setTextColor(GenericsLabelRule::colour(subginery()));
}

void PortalLabelControl::rebind()
{
    if (item())
        updateContent();
}

// The rebind above connects to no channel, so a device text that changes later appears only when
// updateContent is called again.
void PortalLabelControl::updateContent()
{
    clearText();
    setValue(escaped(GenericsLabelRule::deviceText(control())));
    setTextColor(GenericsLabelRule::colour(subginery()));
}

IndicatorLabelControl::IndicatorLabelControl(QObject *parent, MnemoControl *control)
    : MnemoParamsLabelControl(parent, control, genericsLabelGroup(control))
{
    GenericsLabelRule::follow(this, control);
}

void IndicatorLabelControl::rebind()
{
    // Disconnecting a connection that was never made does nothing, so the first rebind needs no
    // special case. All of them are dropped before the check below, which leaves a label without
    // item or indicator unconnected.
    for (QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    MnemoLabel *label = item();
    GenericsControl *generic = GenericsLabelRule::genericsControl(control());
    auto *indicator = generic ? qobject_cast<Logic::Entities::IndicatorObject *>(generic->equipment()) : nullptr;
    if (!label || !indicator)
        return;
    // The item's own signal, declared in QML; the connection ends with it.
    connect(label, SIGNAL(clicked()), this, SLOT(labelClicked()));
    m_connections[0] = connect(generic, &GenericsControl::fullScreenModeChanged, this,
                               &IndicatorLabelControl::updateContent);
    m_connections[1] = connect(indicator->surfaces(), &QMutable::changed, this, &IndicatorLabelControl::updateContent);
    m_connections[2] = connect(indicator->metrics(), &QMutable::changed, this, &IndicatorLabelControl::updateContent);
    // The rows take their default colour from the control's symbol, so they are rebuilt when the
    // control's state changes and not only when the metrics do.
    m_connections[3] = connect(generic, &MnemoControl::stateChanged, this, &IndicatorLabelControl::updateContent);
    if (System::CoreOptions *options = System::CoreOptions::instance())
        m_connections[4] = connect(options, &System::CoreOptions::ignoreLabelableChanged, this,
                                   &IndicatorLabelControl::updateContent);
    updateContent();
}

void IndicatorLabelControl::updateContent()
{
    clearRows();
    MnemoControl *owner = control();
    auto *indicator = owner ? qobject_cast<Logic::Entities::IndicatorObject *>(owner->equipment()) : nullptr;
    const MnemoSurface *symbol = owner ? owner->part('S') : nullptr;
    // Without an "S" surface the subginery's colour is used, as in the text labels.
    const QColor colour = symbol ? symbol->fill : GenericsLabelRule::colour(subginery());
    if (indicator) {
        const System::CoreOptions *options = System::CoreOptions::instance();
        const bool ignore = options && options->ignoreLabelable();
        const QList<Zenkot::NamedValue> &values = indicator->metrics()->stored().value;
        // The project's metrics lead the loop, so the rows keep the project's order whatever the
        // order of the reported values. A reported value the project does not list gets no row,
        // nor does a listed metric without a value.
        for (const Logic::Entities::MetricParams &metric : indicator->metricsParams()) {
            // The option ignoreLabelable lets through the metrics that are not marked labelable as
            // well.
            if (!ignore && !metric.labelable)
                continue;
            for (const Zenkot::NamedValue &value : values) {
                if (value.name != metric.name)
                    continue;
                // Numbers become text with two decimals in the default locale: 3.14159 is shown as
                // "3.14", or "3,14" where the comma is the decimal sign. Other values pass
                // unchanged.
                const QJsonValue shown =
                    value.value.isDouble() ? QJsonValue(QLocale().toString(value.value.toDouble(), 'f', 2)) : value.value;
                addRow(metric.title.isEmpty() ? metric.name : metric.title, shown, metric.units,
                       metric.color.isValid() ? metric.color : colour);
            }
        }
    }
    // Set without an indicator too, so the label then ends up with no rows instead of outdated
    // ones. Rows, caption and colour must all be in place before commit().
    setCaption(GenericsLabelRule::deviceText(owner));
    setColor(colour);
    commit();
}

// "Pressure" and "bar" give "Pressure, bar"; with one of them empty the other stands alone,
// without the comma. The two-argument arg() replaces both marks in one pass, so a "%2" inside a
// title stays as it is.
QString IndicatorLabelControl::chartParameter(const QString &title, const QString &units)
{
    if (!title.isEmpty() && !units.isEmpty())
        return QStringLiteral("%1, %2").arg(title, units);
    return title.isEmpty() ? units : title;
}

void IndicatorLabelControl::labelClicked()
{
    MnemoControl *owner = control();
    auto *indicator = owner ? qobject_cast<Logic::Entities::IndicatorObject *>(owner->equipment()) : nullptr;
    if (!indicator)
        return;
    const std::vector<Logic::Entities::MetricParams> metrics = indicator->metricsParams();
    std::vector<Logic::Entities::ChartAssistant *> owners;
    // Managers that are null or give no assistant are skipped, so owners holds usable pointers
    // only, in the order of the managers.
    for (Logic::Entities::MetricsAssistantMgr *manager : indicator->assistantMgrs()) {
        Logic::Entities::ChartAssistant *assistant = manager ? manager->assistant(this) : nullptr;
        if (!assistant)
            continue;
        QString parameter;
        const QString tag = manager->getTag();
        // A manager belongs to the metric whose name equals its tag. Without a match the parameter
        // stays empty and the chart is still offered.
        for (const Logic::Entities::MetricParams &metric : metrics) {
            if (metric.name == tag) {
                parameter = chartParameter(metric.title, metric.units);
                break;
            }
        }
        assistant->setInfo(indicator->record().displayName(), QString(), parameter);
        owners.push_back(assistant);
    }
    // With nothing to chart no bar is opened, which also guarantees that the index 0 requested
    // below exists.
    if (owners.empty())
        return;
    qRegisterMetaType<std::vector<Logic::Entities::ChartAssistant *>>();
    const QVariantMap options{{QStringLiteral("captionPrefix"), indicator->name()},
                              {QStringLiteral("chartDSOwners"), QVariant::fromValue(owners)}};
    RootUIControl *root = RootUIControl::instance();
    ModalBar *bar =
        root ? root->createBar(QStringLiteral("Classic/Common/Bars/ModalBars/Centered/DynamicGraphsModalBar"), options)
             : nullptr;
    if (!bar)
        return;
    bar->open();
    // Called by name because the function is looked up on the bar at run time, and only after
    // open(). Index 0 is the first assistant gathered above.
    QMetaObject::invokeMethod(bar, "showGraphByIndex", Q_ARG(QVariant, QVariant(0)));
}

} // namespace Quor::Ferlo::Engine
