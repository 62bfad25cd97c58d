/*
 * Carries out what taps, holds and colour refreshes do on the generic controls. A tap acts at
 * once: it writes a channel, opens a page or leads to another location or project. A hold on the
 * regulator or selector instead opens a popup in m_slider; dragTo passes it the finger's position,
 * and release reads the choice back from the popup's item, writes it to the channel and only then
 * lets the popup go. Each handler that uses the equipment checks it for null first. The
 * updateColors overrides run refreshSurfaces before they touch the "S" surface, so that a state's
 * colour is laid over the refreshed one.
 */
#include "engine/controls/generics/genericscontrols.h"

#include "bam/root.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/generics/downloadstaging.h"
#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "zenkot/units/storedchannel.h"

#include <QDebug>
#include <QDesktopServices>
#include <QJsonObject>
#include <QJsonValue>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// White stands in while there is no skin, so a missing skin alone never yields an invalid colour.
QColor genericsGroupColour(const MnemoControl &control)
{
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->getColorBySubginery(int(control.group())) : QColor(Qt::white);
}

// A portal whose location the user's project lacks: the user is told why
// (a location of the project outside the user's area, or none at all) and
// the log says it once for each portal and location.
void refusePortalLocation(int devId, int target)
{
    const QuorView *view = QuorView::instance();
    const Logic::LKiroUISession *session = view ? view->session() : nullptr;
    // This handle shares ownership of the records, which keeps them alive while the loop below
    // reads them.
    const QSharedDataPointer<Bam::Root> records = session ? session->root() : QSharedDataPointer<Bam::Root>();
    QString name;
    if (records) {
        for (const auto &location : records->locations) {
            if (location && location->id == target) {
                // One trailing asterisk is dropped for display: "North*" is shown as "North".
                name = location->name.endsWith(QLatin1Char('*')) ? location->name.chopped(1) : location->name;
                // An empty name means "not found" further down, so a record without a name gets
                // its number instead and still counts as found.
                if (name.isEmpty())
                    name = QString::number(target);
                break;
            }
        }
    }
    const bool outside = !name.isEmpty();
    const QString text = outside ? Langpack::textOf("genericsPortalOutsideArea").arg(name)
                                 : Langpack::textOf("genericsPortalNoLocation").arg(target);
    if (RootUIControl *root = RootUIControl::instance())
        emit root->showMessage(text, QColor(Qt::white));

    // Shared by all portals until the program ends. It limits the log only: the message above has
    // already been emitted, and is emitted again on every refused tap.
    static QSet<QPair<int, int>> logged;
    if (logged.contains({devId, target}))
        return;
    logged.insert({devId, target});
    if (outside)
        qWarning().noquote() << QStringLiteral("Portal %1 does not lead to location %2 (%3): it is outside the user's area")
                                    .arg(devId)
                                    .arg(target)
                                    .arg(name);
    else
        qWarning().noquote() << QStringLiteral("Portal %1 leads to location %2, which the project does not have")
                                    .arg(devId)
                                    .arg(target);
}

} // namespace

std::vector<Logic::Entities::ModeParams> listedModes(std::vector<Logic::Entities::ModeParams> modes,
                                                     const QColor &fallback)
{
    for (Logic::Entities::ModeParams &mode : modes) {
        if (!mode.color.isValid())
            mode.color = fallback;
    }
    // Indexes 2, -1, 0, -5 come out as 0, 2, -1, -5. The sort has to be stable, because negative
    // indexes compare as equal and only stability keeps their given order.
    std::stable_sort(modes.begin(), modes.end(),
                     [](const Logic::Entities::ModeParams &a, const Logic::Entities::ModeParams &b) {
                         // When just one index is negative, the other mode goes first.
                         if ((a.index < 0) != (b.index < 0))
                             return b.index < 0;
                         // For two negative indexes this is false both ways round, which makes
                         // them equivalent; comparing them by value would reorder them.
                         return a.index >= 0 && a.index < b.index;
                     });
    return modes;
}

DashboardTarget dashboardTarget(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return DashboardTarget::Web;
    if (scheme == QLatin1String("mnemo"))
        return DashboardTarget::Archive;
    return DashboardTarget::Refused;
}

// Button

ButtonControl::ButtonControl(Logic::Entities::EngineryShell *equipment)
    : BaseGenericsControlTemplate(equipment)
{
    // With equipment of another type, or none, both colours stay invalid, and updateColors then
    // leaves the symbol's own colours alone.
    if (auto *button = qobject_cast<Logic::Entities::ButtonObject *>(equipment)) {
        m_onColour = button->onParams().color;
        m_offColour = button->offParams().color;
    }
}

void ButtonControl::tap(int part)
{
    Q_UNUSED(part)
    Logic::Entities::ButtonObject *button = equipment();
    if (!button)
        return;
    Zenkot::FRLFUnit<bool, 1> *on = button->on();
    // The new value is derived from stored(), not from the previous tap: until stored() changes,
    // further taps write the same value again.
    on->setValue(QVariant(on->stored().isValid() ? !on->stored().value : true));
}

void ButtonControl::registerSurfaces()
{
    GenericsControl::registerSurfaces();
    setChanged();
}

void ButtonControl::showInvalidState(MnemoSurface &symbol)
{
    const Logic::LightingSubgineryColors &palette = lightingPalette();
    symbol.edge = palette.lightInvalid;
    symbol.fill = palette.dimmingLightInvisible;
    // The pulse is sampled at the moment of the call, so the symbol moves only as long as
    // updateColors keeps being run.
    setPulseFactor(float(attentionPulse()));
    setChanged();
}

void ButtonControl::updateColors()
{
    // Both general steps come before the symbol is coloured, so the state's colour is the last one
    // written. The other controls here call MnemoControl::updateColors at their end instead.
    MnemoControl::updateColors();
    refreshSurfaces();
    MnemoSurface *symbol = part('S');
    Logic::Entities::ButtonObject *button = equipment();
    if (!symbol || !button)
        return;
    const Zenkot::FRLFUnit<bool, 1> &on = *button->on();
    if (!on.stored().isValid()) {
        showInvalidState(*symbol);
        return;
    }
    // showInvalidState may have left the factor anywhere in its pulse; without this reset a button
    // whose state became known would stay at that strength.
    setPulseFactor(1.0f);
    const QColor &colour = on.stored().value ? m_onColour : m_offColour;
    if (colour.isValid()) {
        symbol->fill = colour;
        symbol->edge = colour;
    }
}

// Dashboard

void DashboardControl::tap(int part)
{
    Q_UNUSED(part)
    openDashboard();
}

// Settles first which page to show, leaving early when the system's browser takes it or nothing
// can be opened, and creates the staging object only once a bar is really wanted.
void DashboardControl::openDashboard()
{
    Logic::Entities::DashboardObject *dashboard = equipment();
    if (!dashboard)
        return;
    const QUrl url = dashboard->url()->stored().value;
    QUrl page;
    switch (dashboardTarget(url)) {
    case DashboardTarget::Web: {
        const System::CoreOptions *options = System::CoreOptions::instance();
        if (options && options->useExternalBrowser()) {
            QDesktopServices::openUrl(url);
            return;
        }
        page = url;
        break;
    }
    case DashboardTarget::Archive:
        // Only the decoded path is looked up: "mnemo:/pages/My%20page.html" asks for "/pages/My
        // page.html", and a query or fragment plays no part. An empty result means that the
        // project has no such page.
        page = RootUIControl::projectResourceUrl(url.path(QUrl::FullyDecoded));
        if (page.isEmpty()) {
            qWarning().noquote() << "Dashboard" << devId() << "opens nothing:" << url.toDisplayString()
                                 << "is no page of the project";
            return;
        }
        break;
    case DashboardTarget::Refused:
        qWarning().noquote() << "Dashboard" << devId() << "opens nothing:"
                             << (url.isEmpty() ? QStringLiteral("no URL")
                                               : QStringLiteral("the scheme of %1 is neither http, https nor mnemo")
                                                     .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
        return;
    }
    // The bar's web page saves what it offers through the staging folder,
    // which goes with the bar.
    auto *downloads = new DownloadStaging;
    const QVariantMap options{{QStringLiteral("header"), dashboard->title()->stored().value},
                              {QStringLiteral("url"), QVariant(page)},
                              {QStringLiteral("downloads"), QVariant::fromValue<QObject *>(downloads)}};
    // The staging object has to exist before the bar, since the options carry its pointer, and so
    // it starts without a parent. An opened bar takes ownership; if none opens, nothing else would
    // delete it.
    if (ModalBar *bar = openModalBar(QLatin1String(barName), options))
        downloads->setParent(bar);
    else
        delete downloads;
}

void DashboardControl::updateColors()
{
    refreshSurfaces();
    MnemoControl::updateColors();
}

// Editor

void EditorControl::tap(int part)
{
    Q_UNUSED(part)
    Logic::Entities::EditorObject *editor = equipment();
    if (!editor)
        return;
    // The target is set before the form, so whatever reacts to the form's write already finds it
    // in place.
    editor->setTarget(QStringLiteral("Banner1"));
    const QJsonObject form{{QStringLiteral("action"), QStringLiteral("Banner Changed")},
                           {QStringLiteral("banner"), true},
                           {QStringLiteral("comment"), QStringLiteral("Banner!!!!")}};
    editor->forms()->setProperty("value", QVariant::fromValue(QJsonValue(form)));
}

void EditorControl::updateColors()
{
    refreshSurfaces();
    MnemoControl::updateColors();
}

// Indicator

void IndicatorControl::tap(int part)
{
    Q_UNUSED(part)
    qDebug("Generic/IndicatorControl is clicked");
}

void IndicatorControl::updateColors()
{
    refreshSurfaces();
    MnemoControl::updateColors();
}

// Portal

PortalJump::PortalJump(QObject *parent, const QUrl &url, int target, int current)
    : QObject(parent)
    , m_url(url)
    , m_target(target)
    , m_current(current)
{
}

// The session is looked up at the time of the jump rather than stored, because a confirmation may
// come long after the tap. Without a session nothing happens.
void PortalJump::go()
{
    QuorView *view = QuorView::instance();
    if (Logic::LKiroUISession *session = view ? view->session() : nullptr)
        emit session->gotoProject(m_url, m_target, m_current);
}

// An empty URL keeps the tap inside the current project. Otherwise the validity of the stored URL
// decides between jumping at once and asking first.
void PortalControl::tap(int part)
{
    Q_UNUSED(part)
    Logic::Entities::PortalObject *portal = equipment();
    if (!portal)
        return;
    RootUIControl *root = RootUIControl::instance();
    const QUrl url = portal->url()->stored().value;
    const int target = portal->locationID()->stored().value;
    if (url.isEmpty()) {
        Logic::Entities::Project *project = root ? root->project() : nullptr;
        // A refusal needs a loaded project to speak about; without one the tap passes silently.
        if (project && project->location(target))
            root->setCurrentLocId(target);
        else if (project)
            refusePortalLocation(devId(), target);
        return;
    }
    // -1 stands for "no current location" when there is no root control.
    const int current = root ? root->currentLocId() : -1;
    if (!portal->url()->stored().isValid()) {
        // The project's own portal: no one else chose where it leads.
        PortalJump(nullptr, url, target, current).go();
        return;
    }
    // A controller chose the target: the user sees where it leads first.
    const QString message = Langpack::textOf("genericsPortalConfirm")
                                .arg(url.toDisplayString(QUrl::RemovePassword | QUrl::RemoveQuery));
    ModalBar *bar = root ? root->createBar(QLatin1String(confirmBarName),
                                           {{QStringLiteral("message"), message},
                                            {QStringLiteral("showReject"), true}})
                         : nullptr;
    // A jump that could not be confirmed is not made.
    if (!bar) {
        qWarning().noquote() << "Portal" << devId() << "opens nothing: no confirmation could be asked";
        return;
    }
    // The jump keeps its own copies of URL and locations, so a report arriving while the bar is
    // open cannot change what the user accepts. As a child of the bar it is deleted with it, also
    // when the user declines.
    auto *jump = new PortalJump(bar, url, target, current);
    // Connected before open(), so that no answer can come too early.
    QObject::connect(bar, SIGNAL(accepted()), jump, SLOT(go()));
    bar->open();
}

void PortalControl::updateColors()
{
    refreshSurfaces();
    MnemoControl::updateColors();
}

// Regulator

void RegulatorControl::tap(int part)
{
    Q_UNUSED(part)
    qDebug("Generic/RegulatorControl is clicked");
}

void RegulatorControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Logic::Entities::RegulatorObject *regulator = equipment();
    if (!regulator)
        return;
    m_slider.open(*this, QLatin1String(sliderName), {{QStringLiteral("regulator"), barObject(regulator)}}, pos);
}

void RegulatorControl::dragTo(const QPoint &pos)
{
    // Without an open popup there is no item and the movement is ignored. The position is
    // converted from this control to the popup before it is handed over as the cursor.
    if (QQuickItem *item = m_slider.item())
        item->setProperty("cursor", m_slider.toItem(*this, pos));
}

void RegulatorControl::release()
{
    // A release without an open slider must not write a level.
    QQuickItem *item = m_slider.item();
    if (!item)
        return;
    bool ok = false;
    const double value = item->property("value").toDouble(&ok);
    // A property that is no number, or is NaN or infinite, is written as 0.0.
    if (Logic::Entities::RegulatorObject *regulator = equipment())
        regulator->level()->setValue(QVariant(ok && std::isfinite(value) ? value : 0.0));
    m_slider.release();
}

void RegulatorControl::updateColors()
{
    refreshSurfaces();
    MnemoSurface *symbol = part('S');
    Logic::Entities::RegulatorObject *regulator = equipment();
    if (symbol && regulator && regulator->level()->stored().isValid()) {
        const Logic::Entities::RegulatorParams range = regulator->params();
        const double level = regulator->level()->stored().value;
        // Needs a range whose max is above its min and a level that is a number: 0 to 10 with
        // level 4 makes the fill opaque, while 5 to 5, or a NaN bound, leaves the alpha as it was.
        if (!std::isnan(range.min) && !std::isnan(range.max) && !std::isnan(level) && range.max > range.min)
            symbol->fill.setAlphaF(1.0);
    }
    MnemoControl::updateColors();
}

// Selector

void SelectorControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Logic::Entities::SelectorObject *selector = equipment();
    if (!selector)
        return;
    // The list is a copy of its own, so it can be moved into listedModes, which colours and sorts
    // it without touching the equipment's modes.
    std::vector<Logic::Entities::ModeParams> modes = selector->modesParams();
    if (modes.empty())
        return;
    const QVariantMap options{
        {QStringLiteral("selector"), barObject(selector)},
        {QStringLiteral("params"), QVariant::fromValue(listedModes(std::move(modes), genericsGroupColour(*this)))}};
    m_slider.open(*this, QLatin1String(sliderName), options, pos);
}

void SelectorControl::dragTo(const QPoint &pos)
{
    // Functions declared in QML take QVariant arguments, hence the wrapped point.
    if (QQuickItem *item = m_slider.item())
        QMetaObject::invokeMethod(item, "moved", Q_ARG(QVariant, QVariant(pos)));
}

void SelectorControl::release()
{
    QQuickItem *item = m_slider.item();
    if (!item)
        return;
    // Read before m_slider.release(), since the popup's item is what holds the choice.
    const QVariant mode = item->property("mode");
    if (Logic::Entities::SelectorObject *selector = equipment())
        selector->mode()->setValue(mode);
    m_slider.release();
}

void SelectorControl::updateColors()
{
    refreshSurfaces();
    MnemoSurface *symbol = part('S');
    Logic::Entities::SelectorObject *selector = equipment();
    if (symbol && selector) {
        const QString &current = selector->mode()->stored().value;
        // The first mode with the current name decides. An unknown name, or a mode without a
        // colour, leaves the fill that refreshSurfaces gave.
        for (const Logic::Entities::ModeParams &mode : selector->modesParams()) {
            if (mode.name != current)
                continue;
            if (mode.color.isValid())
                symbol->fill = mode.color;
            break;
        }
    }
    MnemoControl::updateColors();
}

} // namespace Quor::Ferlo::Engine::Controls
