// The shell's items in a real window: the swipe hints of the main window's
// SwipeDirCtrl (help setting, fades on a test clock, locks, the two-cell
// move), the status button, and the stored-channel view on real channels
// with its check box and slider.
#include "engine/ferloui.h"
#include "engine/qmltypes.h"
#include "engine/statuscontrol.h"
#include "engine/storedchannelview.h"
#include "engine/swipehelper.h"
#include "system/coreoptions.h"
#include "zenkot/units/storedchannel.h"

#include "support/tempenvironment.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

QDateTime at(int seconds)
{
    return QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).addSecs(seconds);
}

// A final value from the controller, as a unit writes it.
template<typename T>
void deliver(IStoredChannel &channel, T value, bool invalid = false)
{
    channel.store<T>(QUuid(), at(1), value, false, false, invalid);
}

// Stands in for the program's image provider: records what is asked.
class RecordingImages : public QQuickImageProvider
{
public:
    RecordingImages() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        requested << id;
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::white);
        if (size)
            *size = image.size();
        return image;
    }
    QStringList requested;
};

} // namespace

class TestShellItems : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<FerloUI> m_ui;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    RecordingImages *m_images = nullptr; // owned by the engine

    // Creates a file of the resources (or the given text) inside the window.
    template<typename T = QQuickItem>
    T *load(const QString &url, const QByteArray &text = QByteArray())
    {
        QQmlComponent component(m_engine.get());
        if (text.isEmpty())
            component.loadUrl(QUrl(url));
        else
            component.setData(text, QUrl(url));
        QObject *object = component.create();
        if (!object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        auto *item = qobject_cast<T *>(object);
        if (item)
            item->setParentItem(m_window->contentItem());
        return item;
    }

private slots:
    void initTestCase()
    {
        linkQmlModule();
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_ui = std::make_unique<FerloUI>();
        m_ui->calculate(1920, 1080);
        m_engine = std::make_unique<QQmlEngine>();
        m_images = new RecordingImages;
        m_engine->addImageProvider("ferlo", m_images);
        m_engine->rootContext()->setContextProperty("ui", m_ui.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void swipeHintsFollowTheHelpSetting()
    {
        std::unique_ptr<SwipeHelper> helper(load<SwipeHelper>("qrc:/Classic/Common/Controls/SwipeDirCtrl.qml"));
        QVERIFY(helper);
        QCOMPARE(SwipeHelper::instance(), helper.get());
        QCOMPARE(helper->objectName(), QString("swipeHelper"));
        QVERIFY(!helper->isVisible());
        // Every child starts hidden, the arrows and the circle alike.
        for (QQuickItem *child : helper->childItems())
            QVERIFY2(!child->isVisible(), qPrintable(child->objectName()));

        m_options->setUseHelp(false);
        helper->showAt(QPointF(200, 150));
        QVERIFY(!helper->isVisible());
        helper->startTracking(true);
        QVERIFY(!helper->isFading());

        m_options->setUseHelp(true);
        helper->showAt(QPointF(200, 150));
        QVERIFY(helper->isVisible());
        QCOMPARE(helper->position(), QPointF(200, 150));
        auto *up = helper->findChild<QQuickItem *>("upArrow");
        helper->showUp(true);
        QVERIFY(up->isVisible());
        // The circle is no arrow: the helper never shows it.
        QVERIFY(!helper->findChild<QQuickItem *>("fadeCircle")->isVisible());
        helper->stopTracking();
        QVERIFY(!helper->isVisible());
        QVERIFY(!up->isVisible());
    }

    void outwardFade()
    {
        std::unique_ptr<SwipeHelper> helper(load<SwipeHelper>("qrc:/Classic/Common/Controls/SwipeDirCtrl.qml"));
        qint64 now = 1000;
        helper->setClock([&now] { return now; });
        helper->showAt(QPointF(300, 300));
        helper->showRight(true);
        helper->startTracking(true);
        QVERIFY(helper->isFading());

        // 250 ms in: half faded, the right arrow 1.5 cells out.
        now = 1250;
        QTRY_COMPARE(helper->opacity(), 0.5);
        auto *right = helper->findChild<QQuickItem *>("rightArrow");
        QCOMPARE(right->x(), 1.5 * m_ui->c());
        QCOMPARE(right->y(), -right->height() / 2);
        QVERIFY(helper->findChild<QQuickItem *>("fadeCircle")->isVisible());

        // A second start does not restart the fade: it ends 500 ms after the first.
        helper->startTracking(false);
        now = 1501;
        QTRY_VERIFY(!helper->isVisible());
        QVERIFY(!helper->isFading());
        QCOMPARE(helper->opacity(), 1.0);
        QVERIFY(!right->isVisible());
    }

    void locksAndMoves()
    {
        std::unique_ptr<SwipeHelper> helper(load<SwipeHelper>("qrc:/Classic/Common/Controls/SwipeDirCtrl.qml"));
        qint64 now = 0;
        helper->setClock([&now] { return now; });
        auto *left = helper->findChild<QQuickItem *>("leftArrow");
        helper->showAt(QPointF(400, 300));
        helper->lockLeft();
        helper->showLeft(true);
        QVERIFY(!left->isVisible());
        helper->stopTracking();
        // The next gesture starts without the lock.
        helper->showAt(QPointF(400, 300));
        helper->showLeft(true);
        QVERIFY(left->isVisible());
        // Inward fade: the arrows stay one cell out.
        QCOMPARE(left->x(), -m_ui->c() - left->width());

        // Exactly two cells away is not enough; a little more starts the fade.
        const qreal twoCells = 2 * m_ui->c();
        helper->trackMove(QPointF(400 + twoCells, 300 - twoCells));
        QVERIFY(!helper->isFading());
        helper->trackMove(QPointF(400, 300 + twoCells + 0.5));
        QVERIFY(helper->isFading());
        now = 100;
        QTRY_COMPARE(helper->opacity(), 0.8);
        QCOMPARE(left->x(), -m_ui->c() - left->width());
    }

    // A status button shows its control's icon and label in the window's
    // main colour, and lit in the highlight once the control is active;
    // without a control it is the shell's own button: it shows what it is
    // given, its artwork coloured as asked, and emits clicked.
    void statusButton()
    {
        StatusControl control;
        control.setLogo("Dashboard.svg");
        control.setLabel("Board");
        m_engine->rootContext()->setContextProperty("statusControl", &control);
        std::unique_ptr<QQuickItem> button(load("qrc:/test.qml",
                                                "import QtQuick 2.15\n"
                                                "import \"qrc:/Classic/Common/Controls\"\n"
                                                "StatusButton { control: statusControl }\n"));
        QVERIFY(button);
        const auto icon = [](QQuickItem *item) {
            return item->findChild<QQuickItem *>("icon")->property("source").toUrl().toString();
        };
        const auto face = [](QQuickItem *item) {
            return item->findChild<QQuickItem *>("face")->property("color").value<QColor>();
        };
        const QColor unlitTone = button->property("tone").value<QColor>();
        QCOMPARE(icon(button.get()), "image://ferlo/Classic/Images/Status/Dashboard.svg?application.system1=" + unlitTone.name());
        QCOMPARE(button->findChild<QQuickItem *>("label")->property("text").toString(), QString("Board"));
        QCOMPARE(button->findChild<QQuickItem *>("label")->property("color").value<QColor>(), unlitTone);
        QTRY_VERIFY(!m_images->requested.filter(QRegularExpression("^Classic/Images/Status/Dashboard\\.svg\\?")).isEmpty());
        const QColor unlit = face(button.get());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(10, 10)).toPoint());
        QVERIFY(control.active());
        QVERIFY(face(button.get()) != unlit);
        QVERIFY(button->property("tone").value<QColor>() != unlitTone);
        m_engine->rootContext()->setContextProperty("statusControl", nullptr);

        std::unique_ptr<QQuickItem> action(load("qrc:/action.qml",
                                                "import QtQuick 2.15\n"
                                                "import \"qrc:/Classic/Common/Controls\"\n"
                                                "StatusButton { icon: \"Warning.svg\"; text: \"Errors\"; iconColours: \"fill=badState\" }\n"));
        QVERIFY(action);
        action->setX(button->width() + 10);
        QCOMPARE(icon(action.get()), QString("image://ferlo/Classic/Images/Status/Warning.svg?fill=badState"));
        QCOMPARE(action->findChild<QQuickItem *>("label")->property("text").toString(), QString("Errors"));
        QCOMPARE(face(action.get()), unlit);
        QSignalSpy clicked(action.get(), SIGNAL(clicked()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, action->mapToScene(QPointF(10, 10)).toPoint());
        QCOMPARE(clicked.count(), 1);
        action->setProperty("lit", true);
        QVERIFY(face(action.get()) != unlit);
    }

    // The six cases of a view over a real channel.
    void viewFollowsItsChannel()
    {
        auto channel = std::make_unique<StoredChannel<int>>();
        deliver(*channel, 40);
        StoredChannelView view;
        QSignalSpy changedChanged(&view, &StoredChannelView::changedChanged);
        QSignalSpy valueChanged(&view, &StoredChannelView::valueChanged);
        view.setChannel(channel.get());
        QVERIFY(view.valid());
        QVERIFY(view.isSyn());
        QVERIFY(view.isEnabled());
        QCOMPARE(view.current(), QVariant(40));
        QCOMPARE(view.value(), QVariant(40));
        QVERIFY(!view.changed());

        // An edit marks the view changed; back to current clears it.
        valueChanged.clear();
        view.setProperty("value", 55);
        QVERIFY(view.changed());
        QCOMPARE(changedChanged.count(), 1);
        QCOMPARE(valueChanged.count(), 1);
        view.setValue(40);
        QVERIFY(!view.changed());
        view.setValue(40);
        QCOMPARE(valueChanged.count(), 3);

        // A device value overwrites an edit in progress.
        view.setValue(70);
        deliver(*channel, 42);
        QCOMPARE(view.current(), QVariant(42));
        QCOMPARE(view.value(), QVariant(42));
        QVERIFY(!view.changed());
        // An acknowledged command waits: not synchronised, disabled, value kept.
        channel->registerAck(QUuid::createUuid(), at(2), QByteArray());
        QVERIFY(!view.isSyn());
        QVERIFY(!view.isEnabled());
        QCOMPARE(view.value(), QVariant(42));

        // An invalid value disables the view but still shows.
        deliver(*channel, 13, true);
        QVERIFY(!view.valid());
        QVERIFY(view.isSyn());
        QVERIFY(!view.isEnabled());
        QCOMPARE(view.current(), QVariant(13));
        view.refresh();
        QVERIFY(!view.isEnabled());

        // Unbinding only disconnects.
        view.setChannel(nullptr);
        deliver(*channel, 99);
        QCOMPARE(view.current(), QVariant(13));
        view.setChannel(channel.get());
        QCOMPARE(view.current(), QVariant(99));

        // The channel goes: a refresh is safe and shows nothing valid.
        channel.reset();
        view.refresh();
        QVERIFY(!view.valid());
        QVERIFY(!view.isEnabled());
        QCOMPARE(view.current(), QVariant(99));
    }

    void viewWithoutChannel()
    {
        StoredChannelView view;
        view.setValue(5);
        view.setIgnoreChannel(true);
        QVERIFY(view.isEnabled());
        view.refresh();
        QVERIFY(view.valid());
        QVERIFY(view.isSyn());
        QVERIFY(view.isEnabled());
        QCOMPARE(view.value(), QVariant(5));
        QVERIFY(!view.current().isValid());

        view.setIgnoreChannel(false);
        view.refresh();
        QVERIFY(!view.valid());
        QVERIFY(!view.isEnabled());

        // QML's own comparison of JSON values goes through changed.
        view.setValueFromJson(QJsonObject{{"a", 1}});
        QVERIFY(view.changed());
        view.setChanged(false);
        QVERIFY(!view.changed());
        view.setValueFromJsonArray(QJsonArray{1, 2});
        QCOMPARE(view.value().toJsonArray(), (QJsonArray{1, 2}));
    }

    void checkBoxAndSlider()
    {
        StoredChannel<bool> flag;
        deliver(flag, false);
        StoredChannel<int> level;
        deliver(level, 20);
        m_engine->rootContext()->setContextProperty("flagChannel", &flag);
        m_engine->rootContext()->setContextProperty("levelChannel", &level);
        std::unique_ptr<QQuickItem> page(load("qrc:/test.qml",
                                              "import QtQuick 2.15\n"
                                              "import \"qrc:/Classic/Common/Controls\"\n"
                                              "Column {\n"
                                              "  property alias box: box\n"
                                              "  property alias slider: slider\n"
                                              "  StoredCheckBox { id: box; text: 'On'; storedChannel: flagChannel }\n"
                                              "  StoredSlider { id: slider; width: 300; storedChannel: levelChannel; stepSize: 10 }\n"
                                              "}\n"));
        QVERIFY(page);
        auto *box = page->property("box").value<StoredChannelView *>();
        auto *slider = page->property("slider").value<StoredChannelView *>();
        QVERIFY(box && slider);
        QCOMPARE(box->value(), QVariant(false));
        QCOMPARE(slider->value(), QVariant(20));
        QTRY_VERIFY(box->height() > 0 && slider->height() > 0);

        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, box->mapToScene(QPointF(5, box->height() / 2)).toPoint());
        QCOMPARE(box->value(), QVariant(true));
        QVERIFY(box->changed());
        // The device confirms: no longer an edit.
        deliver(flag, true);
        QVERIFY(!box->changed());

        // A tap at the slider's right end edits to the top of the range.
        const QPointF end = slider->mapToScene(QPointF(slider->width() - 1, slider->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, end.toPoint());
        QCOMPARE(slider->value().toInt(), 100);
        QVERIFY(slider->changed());
        QCOMPARE(level.stored().value, 20);

        m_engine->rootContext()->setContextProperty("flagChannel", nullptr);
        m_engine->rootContext()->setContextProperty("levelChannel", nullptr);
    }

    // A tap anywhere on a flag's line, its text included, toggles that bit.
    void flagsTabLines()
    {
        StoredChannel<int> mask;
        deliver(mask, 0b01);
        m_engine->rootContext()->setContextProperty("maskChannel", &mask);
        std::unique_ptr<QQuickItem> page(load("qrc:/flags.qml",
                                              "import QtQuick 2.15\n"
                                              "import \"qrc:/Classic/Common/Controls\"\n"
                                              "StoredFlagsTab {\n"
                                              "  width: 300; storedChannel: maskChannel\n"
                                              "  flags: [{bit: 1, text: 'One'}, {bit: 2, text: 'Two'}, {bit: 4, text: 'Four'}]\n"
                                              "}\n"));
        QVERIFY(page);
        auto *view = qobject_cast<StoredChannelView *>(page.get());
        QVERIFY(view);
        QTRY_VERIFY(view->height() > 0);
        // The second line, tapped on its text well right of the box.
        const qreal line = view->height() / 3;
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, view->mapToScene(QPointF(120, line * 1.5)).toPoint());
        QCOMPARE(view->value().toInt(), 0b11);
        QVERIFY(view->changed());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, view->mapToScene(QPointF(5, line * 0.5)).toPoint());
        QCOMPARE(view->value().toInt(), 0b10);
        m_engine->rootContext()->setContextProperty("maskChannel", nullptr);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestShellItems)
#include "tst_shellitems.moc"
