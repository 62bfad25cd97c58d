// The main view opening the entity inspector, on stand-in bars: the login
// bar first when the configurator is not logged in, the selection handed
// to the inspector, and the logged state the inspector leaves behind.
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "logic/bamconfigurator.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

// What the bar's inspector was asked to select.
class FakeInspector : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void selectByData(const QString &type, int entityId) { selections << type + ":" + QString::number(entityId); }
    QStringList selections;
};

class TestInspectorBar : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;

    Logic::BamConfigurator *configurator() const { return m_view->session()->bamCfg(); }

    ModalBar *openBar(const QString &name) const
    {
        const auto *container = m_view->rootContext()->contextProperty("dynBarsContainer").value<QQuickItem *>();
        for (QQuickItem *item : container->childItems()) {
            auto *bar = qobject_cast<ModalBar *>(item);
            if (bar && bar->objectName() == name && bar->isVisible())
                return bar;
        }
        return nullptr;
    }

    QStringList selections(ModalBar *bar) const
    {
        auto *inspector = qobject_cast<FakeInspector *>(bar->property("inspector").value<QObject *>());
        return inspector ? inspector->selections : QStringList{"none"};
    }

    // Closes the bar; it goes away once closed.
    static void closeBar(ModalBar *bar)
    {
        bar->close();
        bar->setVisible(false);
        bar->deleteLater();
    }

private slots:
    void initTestCase()
    {
        qmlRegisterType<FakeInspector>("InspectorTest", 1, 0, "FakeInspector");
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setFullScreen(false);
        TestSupport::MessageCapture quiet;
        m_view = std::make_unique<QuorView>();
        m_view->load(QUrl("qrc:/InspectorTest/main.qml"));
        QVERIFY(m_view->rootUI());
        QVERIFY(configurator());
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_options.reset();
    }

    // Logged in already: the inspector at once, still logged in after it closes.
    void loggedIn_data()
    {
        QTest::addColumn<int>("devId");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("enginery") << 42 << QStringList{"enginery:42"};
        QTest::newRow("no selection") << -1 << QStringList();
        QTest::newRow("zero selects nothing") << 0 << QStringList();
    }
    void loggedIn()
    {
        QFETCH(int, devId);
        QFETCH(QStringList, selected);
        configurator()->setLogged(true);
        if (devId == -1)
            m_view->openInspectorBar();
        else
            m_view->openInspectorBar(devId);
        ModalBar *bar = openBar("inspectorBar");
        QVERIFY(bar);
        QVERIFY(!openBar("loginBar"));
        QCOMPARE(selections(bar), selected);
        closeBar(bar);
        QVERIFY(configurator()->logged());
    }

    // A login made only for the inspector ends when the inspector closes.
    void loginFirst()
    {
        configurator()->setLogged(false);
        m_view->openInspectorBar(7);
        ModalBar *login = openBar("loginBar");
        QVERIFY(login);
        QVERIFY(!openBar("inspectorBar"));
        configurator()->setLogged(true);
        closeBar(login);
        ModalBar *bar = openBar("inspectorBar");
        QVERIFY(bar);
        QCOMPARE(selections(bar), QStringList{"enginery:7"});
        QVERIFY(configurator()->logged());
        closeBar(bar);
        QVERIFY(!configurator()->logged());
    }

    // A login bar closed without logging in opens nothing.
    void loginRefused()
    {
        configurator()->setLogged(false);
        m_view->openInspectorBar(7);
        ModalBar *login = openBar("loginBar");
        QVERIFY(login);
        closeBar(login);
        QVERIFY(!openBar("inspectorBar"));
        QVERIFY(!configurator()->logged());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestInspectorBar)
#include "tst_inspectorbar.moc"
