// The demo's coffee machine (a generic button) in the entity inspector of
// the real main window over the running embedded demo: the state tab shows
// the project's caption of what the couple reports, and a click sends `on`,
// whose answer the page and the object then show. The window is kept
// beside the test as coffee_machine_page.png. The power monitor's values
// tab shows its three metrics (power_monitor_page.png). On the scene: the
// office's close view shows every generic marker of the office, the
// coffee machine's marker takes its "Brewing" colour once the couple
// answers a tap, the office mode's list picks "Meeting", the fresh-air
// slider sends 60, the portal leads to the plant room, and with the
// generics shown alone the labels come and the power monitor's label opens
// its power chart (generics_scene.png).
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/indicatorcouple.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"
#include "zenkot/units/storetype.h"

#include "engine/controls/generics/genericscontrols.h"
#include "engine/controls/generics/genericslabelcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/subginerystate.h"
#include "logic/entities/generics/locatorobjects.h"
#include "engine/scenepicking.h"
#include "engine/demoids.h"
#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"

#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using Logic::Entities::ButtonObject;

namespace {


// The texts of the items named name under root, top to bottom.
QStringList textsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == name && item->isVisible())
            found << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QStringList texts;
    for (QQuickItem *item : qAsConst(found))
        texts << item->property("text").toString();
    return texts;
}

} // namespace

class TestGenericsWindow : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        // The couple's metrics without a template all read 42.
        Logic::Entities::IndicatorCouple::setDraw([] { return 0; });
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
        });
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
        m_shell->root()->setCurrentLocId(Demo::office101);
    }

    void cleanupTestCase()
    {
        m_shell->session()->releaseProject();
        m_shell.reset();
        Logic::Entities::IndicatorCouple::setDraw(nullptr);
    }

    void indicatorShowsItsMetrics()
    {
        auto *monitor = qobject_cast<Logic::Entities::IndicatorObject *>(
            m_shell->root()->project()->engineryById(Demo::powerMonitor));
        QVERIFY(monitor);
        QQuickItem *page = m_shell->openInspectorTab(Demo::powerMonitor, "indicatorEquipment", "Values");
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(textsNamed(page, QStringLiteral("metricValue")),
                                  (QStringList{"42 W", "42 kWh", "Normal"}), 10000);
        QVERIFY(monitor->isValid());
        QVERIFY(m_shell->saveScreenshot("power_monitor_page.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }

    void onWrittenFromThePage()
    {
        auto *button = qobject_cast<ButtonObject *>(m_shell->root()->project()->engineryById(Demo::coffeeMachine));
        QVERIFY(button);
        QQuickItem *page = m_shell->openInspectorTab(Demo::coffeeMachine, "switchEquipment", "State");
        QVERIFY(page);
        QQuickItem *value = TestSupport::findItem(page, QStringLiteral("onValue"));
        QVERIFY(value);
        QTRY_VERIFY(value->isVisible());
        // The couple's first snapshot: off.
        QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("Idle"), 10000);
        QVERIFY(!button->on()->stored().value);

        m_shell->click(value);
        QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("Brewing"), 10000);
        QVERIFY(button->on()->stored().value);
        QCOMPARE(button->on()->state(), StoreType::IsValid);
        QVERIFY(button->isValid());
        QVERIFY(m_shell->saveScreenshot("coffee_machine_page.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }

    // The markers on the scene, operated as the scene's input would.
    void sceneControls()
    {
        using namespace Quor::Ferlo::Engine;
        Mnemo *scene = m_shell->scene();
        QVERIFY(scene);
        m_shell->root()->setCurrentLocId(Demo::office101);
        QTRY_VERIFY(scene->currentLocationId() == Demo::office101 && !scene->animator()->running());
        // The office's close view shows every generic marker of the office.
        for (int id : {Demo::coffeeMachine, Demo::officeMode, Demo::freshAir, Demo::noticeBoard, Demo::powerMonitor,
                       Demo::coffeeRecipes}) {
            MnemoControl *marker = scene->findControl(id);
            QVERIFY2(marker, qPrintable(QString::number(id)));
            const QString why = TestSupport::markerOutOfSight(*scene, *marker);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        auto *coffee = qobject_cast<Controls::ButtonControl *>(scene->findControl(Demo::coffeeMachine));
        QVERIFY(coffee);
        ButtonObject *button = coffee->equipment();
        QTRY_COMPARE_WITH_TIMEOUT(button->on()->state(), StoreType::IsValid, 10000);
        const bool was = button->on()->stored().value;
        coffee->tap('S');
        QTRY_COMPARE_WITH_TIMEOUT(button->on()->stored().value, !was, 10000);
        if (!button->on()->stored().value) {
            coffee->tap('S');
            QTRY_VERIFY_WITH_TIMEOUT(button->on()->stored().value, 10000);
        }
        QTRY_VERIFY(!coffee->isChanged());
        QCOMPARE(coffee->part('S')->fill, QColor("#2e7d32"));

        auto *mode = qobject_cast<Controls::SelectorControl *>(scene->findControl(Demo::officeMode));
        QVERIFY(mode);
        const QPoint finger(400, 300);
        mode->hold('S', finger);
        QQuickItem *list = mode->slider().item();
        QVERIFY(list);
        QCOMPARE(list->parentItem(), scene);
        const double entry = list->property("entryHeight").toDouble();
        // The entry of "meeting" (second of three) under the finger.
        const QPointF meeting = list->mapToItem(scene, QPointF(list->width() / 2, 1.5 * entry));
        mode->dragTo(meeting.toPoint());
        QCOMPARE(list->property("mode").toString(), QString("meeting"));
        mode->release();
        QTRY_COMPARE_WITH_TIMEOUT(mode->equipment()->mode()->stored().value, QString("meeting"), 10000);

        auto *air = qobject_cast<Controls::RegulatorControl *>(scene->findControl(Demo::freshAir));
        QVERIFY(air);
        air->hold('S', finger);
        QQuickItem *slider = air->slider().item();
        QVERIFY(slider);
        const QPointF sixty = slider->mapToItem(scene, QPointF(slider->width() / 2, 0.4 * slider->height()));
        air->dragTo(sixty.toPoint());
        QCOMPARE(slider->property("value").toDouble(), 60.0);
        QVERIFY(m_shell->saveScreenshot("fresh_air_slider.png"));
        air->release();
        QTRY_COMPARE_WITH_TIMEOUT(air->equipment()->level()->stored().value, 60.0, 10000);

        // The labels of the office's generics while generics are shown alone;
        // the power monitor's label opens the power chart.
        SubgineryState *generics = m_shell->root()->subgStates()[Bam::SubgineryType::Generics];
        generics->changeState(SubgineryState::MONOPOLY);
        auto *area = scene->findChild<MnemoLabelsArea *>();
        QVERIFY(area);
        const auto labelOf = [area](int id) -> MnemoLabelControl * {
            for (MnemoLabelControl *label : area->labelControls()) {
                if (label->control() && label->control()->devId() == id)
                    return label;
            }
            return nullptr;
        };
        QTRY_VERIFY(labelOf(Demo::officeMode) && labelOf(Demo::officeMode)->item());
        QTRY_COMPARE(labelOf(Demo::officeMode)->item()->property("optional").toString(), QString("Meeting"));
        auto *monitor = dynamic_cast<IndicatorLabelControl *>(labelOf(Demo::powerMonitor));
        QVERIFY(monitor);
        QTRY_VERIFY(monitor->item());
        QVERIFY(m_shell->saveScreenshot("generics_scene.png"));
        QMetaObject::invokeMethod(monitor->item(), "clicked");
        QTRY_COMPARE(TestSupport::openBars(m_shell->container(), "dynamicGraphsModalBar").size(), 1);
        ModalBar *chart = TestSupport::openBars(m_shell->container(), "dynamicGraphsModalBar").first();
        QCOMPARE(chart->property("captionPrefix").toString(), QString("Power monitor"));
        chart->close();
        QTRY_VERIFY(TestSupport::openBars(m_shell->container(), "dynamicGraphsModalBar").isEmpty());
        generics->changeState(SubgineryState::EXPANDED);

        m_shell->root()->setCurrentLocId(Demo::lobby);
        auto *portal = qobject_cast<Controls::PortalControl *>(scene->findControl(Demo::plantRoomPortal));
        QVERIFY(portal);
        portal->tap('S');
        QCOMPARE(m_shell->root()->currentLocId(), Demo::plantRoom);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestGenericsWindow)
#include "tst_genericswindow.moc"
