// The DALI device pages in the entity inspector of the real main window over
// the running embedded demo (its couples behind the in-process gateway): the
// DALI dimmer's levels, a min level saved from the page and its discovery
// switched from the page's action, and the multisensor's presence instance.
// The windows are kept beside the test as dali_lighting_levels.png and
// dali2_presence_instance.png.
#include "bam/entitykinds.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "zenkot/units/jifrldali.h"

#include "engine/demoids.h"
#include "engine/scenepicking.h"
#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"

#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {


QObject *editorOf(QQuickItem *page, const char *name)
{
    return page ? page->property(name).value<QObject *>() : nullptr;
}

QVariantMap actionOf(QQuickItem *page, const QString &cmd)
{
    for (const QVariant &action : page->property("actions").toList()) {
        if (action.toMap().value("cmd").toString() == cmd)
            return action.toMap();
    }
    return {};
}

void runAction(QQuickItem *page, const QString &cmd)
{
    QMetaObject::invokeMethod(page, "doAction", Q_ARG(QVariant, QVariant(cmd)));
}

// The contrast ratio of two colours, as the web's accessibility guidelines define it.
double contrastOf(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// A tree row's own part named name (not one of its children's).
QQuickItem *rowPart(TreeItem *item, const char *name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == QLatin1String(name))
            return child;
    }
    return nullptr;
}

// The shown rows of a tree whose texts read under 4.5:1 on their ground: the
// current row's mark, else the bar's workspace.
QStringList unreadableRows(const QList<TreeItem *> &items, const QColor &workspace)
{
    QStringList found;
    for (TreeItem *item : items) {
        if (!item->isVisible())
            continue;
        const QColor ground = item->selected() ? rowPart(item, "row")->property("color").value<QColor>()
                                               : workspace;
        for (const char *name : {"caption", "marker"}) {
            QQuickItem *text = rowPart(item, name);
            if (!text || !text->isVisible())
                continue;
            const QColor colour = text->property("color").value<QColor>();
            if (contrastOf(colour, ground) < 4.5)
                found << QStringLiteral("%1 %2: %3 on %4").arg(item->caption(), name, colour.name(), ground.name());
        }
        if (!item->collapsed())
            found += unreadableRows(item->subItems(), workspace);
    }
    return found;
}

} // namespace

class TestDaliPagesWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

private slots:
    void initTestCase() { Logic::Entities::LbkEntities::install(); }

    void cleanup() { QVERIFY(TestSupport::closeWindow(m_shell)); }

    // As a user gets there: the guest's lamp bar, its "i", the demo's pin;
    // the lamp's page lists its devices "id: type" under Providers, and a
    // tap on one selects it in the tree and loads its page.
    void lampProvidersLeadToTheDevice()
    {
        // The lamp's own bar: in the newer interface a lamp of an area opens the area's.
        QVERIFY(TestSupport::startWindow(m_shell, [](System::CoreOptions &options) { options.setInterfaceV5(false); }));
        Mnemo *scene = m_shell->scene();
        m_shell->root()->setCurrentLocId(Demo::openSpace);
        QTRY_VERIFY(scene->currentLocationId() == Demo::openSpace && !scene->animator()->running());
        MnemoControl *lamp = nullptr;
        QTRY_VERIFY((lamp = scene->findControl(Demo::dimmer)) && lamp->valid());
        const QPoint at = TestSupport::pickPoint(*scene, lamp);
        QTest::mousePress(m_shell->window(), Qt::LeftButton, {}, at);
        ModalBar *lampBar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((lampBar = TestSupport::openBars(m_shell->container(), "dimmerModalBar").value(0)),
                                 10000);
        QTest::mouseRelease(m_shell->window(), Qt::LeftButton, {}, at);
        QVERIFY(TestSupport::waitOpened(lampBar));
        m_shell->click(TestSupport::findItem(lampBar, QStringLiteral("inspectorButton")));

        // The pin, typed as the user types it.
        ModalBar *login = nullptr;
        QTRY_VERIFY((login = TestSupport::openBars(m_shell->container(), "bamLoginModalBar",
                                                   TestSupport::ClosingBars::LeftOut).value(0)));
        QVERIFY(TestSupport::waitOpened(login));
        for (const char digit : {'2', '5', '8', '0'})
            QTest::keyClick(m_shell->window(), digit);
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("equipment_login.png")));
        m_shell->click(TestSupport::findItem(login, QStringLiteral("pinOkButton")));

        QTRY_VERIFY_WITH_TIMEOUT(m_shell->inspectorPage()
                                     && m_shell->inspectorPage()->objectName() == QLatin1String("defaultEquipment"),
                                 30000);
        QQuickItem *page = m_shell->inspectorPage();
        QCOMPARE(page->property("entityId").toInt(), Demo::dimmer);
        QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Providers"}));
        QVERIFY(m_shell->pickInspectorTab(QStringLiteral("Providers")));

        // One line per provider of the lamp, in its order.
        const auto enginery = m_shell->root()->project()->entities()->enginery(Demo::dimmer);
        QVERIFY(enginery);
        QStringList expected;
        for (const auto &provider : enginery->providers())
            expected << QStringLiteral("%1: %2").arg(provider->devId()).arg(
                QString::fromLatin1(QMetaEnum::fromType<Bam::ProviderType::Enum>().valueToKey(provider->record().type)));
        QCOMPARE(expected.filter(QRegularExpression(QStringLiteral("^%1: Dali\\w+$").arg(Demo::daliDimmer))).size(), 1);
        QQuickItem *rows = TestSupport::findItem(page, QStringLiteral("providerRows"));
        QVERIFY(rows && rows->isVisible());
        QStringList shown;
        QTRY_VERIFY([&] {
            shown.clear();
            for (const auto &provider : enginery->providers()) {
                QQuickItem *line = TestSupport::findItem(rows, QStringLiteral("provider_%1").arg(provider->devId()));
                if (!line || !line->isVisible())
                    return false;
                shown << line->property("text").toString();
            }
            return true;
        }());
        QCOMPARE(shown, expected);
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("equipment_providers.png")));

        m_shell->click(TestSupport::findItem(rows, QStringLiteral("provider_%1").arg(Demo::daliDimmer)));
        QTRY_VERIFY_WITH_TIMEOUT(m_shell->inspectorPage()
                                     && m_shell->inspectorPage()->objectName() == QLatin1String("daliLighting"),
                                 30000);
        QCOMPARE(m_shell->inspectorPage()->property("entityId").toInt(), Demo::daliDimmer);
        auto *tree = qobject_cast<TreeControl *>(TestSupport::findItem(m_shell->inspectorBar(), "treeView"));
        QVERIFY(tree && tree->current());
        QCOMPARE(tree->current()->data().value("type").toString(), QStringLiteral("provider"));
        QCOMPARE(tree->current()->data().value("id").toInt(), Demo::daliDimmer);
        // Every row of the tree reads, the current one and the others.
        const QColor workspace =
            TestSupport::findItem(m_shell->inspectorBar(), "workspace")->property("color").value<QColor>();
        const QStringList unreadable = unreadableRows(tree->topItems(), workspace);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join('\n')));
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("equipment_provider_page.png")));
    }

    void dimmerAndPresencePages()
    {
        QVERIFY(TestSupport::startWindow(m_shell));
        QQuickItem *page = m_shell->openInspectorTab(Demo::daliDimmer, "daliLighting", "Levels", "provider");
        QVERIFY(page);
        auto *dimmer = dynamic_cast<Zenkot::JIFRLDaliLighting *>(
            m_shell->root()->project()->entities()->provider(Demo::daliDimmer).data());
        QVERIFY(dimmer);

        // The page asked the device on opening; the couple's values show.
        QObject *minLevel = editorOf(page, "minLevel");
        QVERIFY(minLevel);
        QTRY_COMPARE(minLevel->property("value").toInt(), 85);
        QTRY_VERIFY(page->property("discoveryIsValid").toBool());
        QVERIFY(actionOf(page, "Discovery").value("enabled").toBool());
        QVERIFY(!actionOf(page, "Discovery").value("active").toBool());
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("dali_lighting_levels.png")));

        // A min level saved from the page: the page waits for the device.
        minLevel->setProperty("value", 100);
        QTRY_VERIFY(page->property("changed").toBool());
        QMetaObject::invokeMethod(page, "save");
        QVERIFY(!page->isEnabled());
        QTRY_VERIFY(page->isEnabled());
        QCOMPARE(int(dimmer->minLevelRaw()->stored().value), 100);
        QVERIFY(!page->property("changed").toBool());

        // Discovery from the page's action: the couple switches and reports.
        runAction(page, QStringLiteral("Discovery"));
        QTRY_VERIFY(dimmer->discovery()->stored().value);
        QTRY_VERIFY(actionOf(page, "Discovery").value("active").toBool());
        runAction(page, QStringLiteral("Discovery"));
        QTRY_VERIFY(!dimmer->discovery()->stored().value);
        QTRY_VERIFY(!actionOf(page, "Discovery").value("active").toBool());

        // The multisensor's presence instance, chosen in the open inspector.
        QObject *inspector = TestSupport::ShellWindow::inspectorIn(m_shell->inspectorBar());
        QVERIFY(inspector);
        QMetaObject::invokeMethod(inspector, "selectByData", Q_ARG(QString, QStringLiteral("provider")),
                                  Q_ARG(int, Demo::daliPresence));
        QTRY_VERIFY(m_shell->inspectorPage() && m_shell->inspectorPage()->objectName() == "dali2Instance");
        page = m_shell->inspectorPage();
        m_shell->inspectorBar()->setProperty("selectedCaption", QStringLiteral("Instance"));
        QTRY_COMPARE(page->property("currentTab").toString(), QStringLiteral("Instance"));
        QTRY_VERIFY(page->property("isPSCtrl").toBool());
        QTRY_VERIFY(editorOf(page, "holdTime")->property("valid").toBool());
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("dali2_presence_instance.png")));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestDaliPagesWindow)
#include "tst_dalipageswindow.moc"
