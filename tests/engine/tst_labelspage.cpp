// Labels on the real main page: the page's labels area inside the scene
// item, shown with the labels setting, using the main view's engine and the
// process-wide label table, balloons over the fixture building in the
// window, and every subscription given back when the page goes.
#include "scenefixture.h"

#include "engine/ferlowindow.h"
#include "engine/langpack.h"
#include "engine/mnemo/labelcomponents.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelkinds.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/mnemoprivate.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include <QQmlContext>
#include <QtTest>

#include <memory>

using namespace SceneFixture;
using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

// The equipment's name while shown; holds a subscription meanwhile.
class NameLabel : public MnemoTextLabelControl
{
public:
    NameLabel(QObject *parent, MnemoControl *control)
        : MnemoTextLabelControl(parent, control, unsigned(control->group()))
        , m_equipment(control->equipment())
    {
    }

    // Keeps one subscription for as long as the label has an item. m_subscribed records whether it
    // is held, so repeated calls with the same item state neither subscribe twice nor unsubscribe
    // twice, and the use counts compared in labelsOnThePage stay exact.
    void rebind() override
    {
        if (item() && !m_subscribed && m_equipment) {
            m_equipment->subscribe();
            m_subscribed = true;
            updateContent();
        } else if (!item() && m_subscribed) {
            if (m_equipment)
                m_equipment->unsubscribe();
            // Cleared even when the equipment is already gone, so a later rebind does not try to
            // give back a subscription that no longer has an owner.
            m_subscribed = false;
        }
    }
    bool wantsLabel() override { return true; }
    // A label whose equipment has been destroyed gets an empty text instead of following a
    // dangling pointer.
    void updateContent() override { setValue(escaped(m_equipment ? m_equipment->name() : QString())); }

private:
    // QPointer turns null when the equipment is destroyed, which is what the null checks in rebind
    // and updateContent rely on.
    QPointer<EngineryShell> m_equipment;
    bool m_subscribed = false;
};

// Sum of the three colour channels, from 0 for black to 765 for white; alpha is ignored.
int labelBrightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

class TestLabelsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void labelsOnThePage();

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_session;
    std::unique_ptr<Scene> m_scene;
};

void TestLabelsPage::initTestCase()
{
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    // The page test waits until the main view reports that it is not animated, and it expects the
    // labels area to start hidden.
    m_options->setMnemoAnimated(false);
    m_options->setShowLabels(false);
    m_session = std::make_unique<System::SessionSettings>();
    {
        TestSupport::MessageCapture quiet;
        m_scene = std::make_unique<Scene>();
    }
    const QSharedDataPointer<Bam::Root> fixture = projectRoot();
    // The lambda holds its own reference to the fixture and returns it whatever project is asked
    // for, so the data lives until the source is replaced.
    MnemoPrivate::setDocumentSource([fixture](const Logic::Entities::Project *) { return fixture; });
    // What start-up would register: every label class as the name label.
    MnemoLabelControlCreators::editGlobal([](MnemoLabelControlCreators &creators) {
        // Walks the type numbers 0 to 70 inclusive; numbers without a label class give an empty
        // name and are skipped.
        for (int type = 0; type <= 70; ++type) {
            const QString name = mnemoLabelControlClass(Bam::EngineryType::Enum(type));
            if (!name.isEmpty())
                creators.labels.insert(name, MnemoLabelControlCreators::label<NameLabel>());
        }
    });
}

void TestLabelsPage::cleanupTestCase()
{
    // The document source is process-wide, so it is taken out before the objects made in
    // initTestCase go, in reverse order of their creation.
    MnemoPrivate::setDocumentSource(nullptr);
    m_scene.reset();
    m_session.reset();
    m_options.reset();
}

void TestLabelsPage::labelsOnThePage()
{
    auto view = std::make_unique<QuorView>();
    // Set before load so that the page's bindings find ClientSettings when they are first
    // evaluated.
    view->rootContext()->setContextProperty("ClientSettings", m_options.get());
    view->langpack()->load("en", false);
    view->load(QUrl("qrc:/Classic/main.qml"));
    auto *window = qobject_cast<FerloWindow *>(view->window);
    QVERIFY(window);
    auto *mnemo = window->findChild<Mnemo *>("Mnemo");
    QVERIFY(mnemo);
    mnemo->setControlCreators(controlCreators());
    auto *area = window->findChild<MnemoLabelsArea *>("LabelsArea");
    QVERIFY(area);
    QCOMPARE(area->parent(), mnemo);
    QCOMPARE(area->parentItem(), mnemo);
    QCOMPARE(area->scene(), mnemo);
    QCOMPARE(area->labelEngine(), view.get());
    QCOMPARE(LabelComponents::users(view.get()), 1);
    window->resize(800, 600);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(area->size(), mnemo->size());
    QVERIFY(!area->isVisible());

    EngineryShell *light = m_scene->enginery(Light1);
    // Baseline taken before the project is shown; both later counts are measured against it.
    const int unused = light->useCount();
    {
        TestSupport::MessageCapture quiet;
        view->showProject(m_scene->project(), Hall);
        QTRY_COMPARE(mnemo->models().size(), size_t(2));
        QTRY_VERIFY(mnemo->currentLocationId() == Hall && !mnemo->animated());
    }
    mnemo->calcLVis();
    QCOMPARE(area->labelControls().size(), size_t(5));
    MnemoLabelControl *label = area->labelControls().front();
    QCOMPARE(label->control()->devId(), int(Light1));
    QVERIFY(label->item());
    // The one extra use is the subscription NameLabel takes in rebind once it has an item, held
    // although the area is still hidden by the setting.
    QCOMPARE(light->useCount(), unused + 1);
    QCOMPARE(label->item()->property("value").toString(), QString("E10"));
    const QVector3D screen = mnemo->labelToScreen(GroundFloor, Light1);
    QCOMPARE(float(label->item()->x()), screen.x());
    QCOMPARE(float(label->item()->y()), screen.y());

    // Shown with the setting: the balloon darkens the building under it.
    const QPointF origin = label->item()->mapToScene(QPointF(0, 0));
    // Samples a point inside the balloon, above its origin. With an origin of (100, 200) and a
    // content height of 40, this gives x = 103 and y = 200 - 20 - 8 = 172.
    const QPoint body(qRound(origin.x() + 3), qRound(origin.y() - label->item()->contentItem()->height() / 2 - 8));
    // Has to be read before the setting is switched on, as it is the reference for the bare
    // building.
    const int hidden = labelBrightness(window->grabWindow().pixel(body));
    m_options->setShowLabels(true);
    QVERIFY(area->isVisible());
    // Grabs the window anew on each try, since the change shows only after a frame is rendered. If
    // the bare pixel summed to 600, the covered one must fall below 420.
    QTRY_VERIFY(labelBrightness(window->grabWindow().pixel(body)) < hidden * 0.7);

    // The page goes: the shown labels give back what they took.
    view.reset();
    // Checked after the view is destroyed while m_scene still owns the light, so the count can
    // still be read.
    QCOMPARE(light->useCount(), unused);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLabelsPage)
#include "tst_labelspage.moc"
