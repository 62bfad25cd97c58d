// The hardware inspector's controls: the rows, the changed and busy state of
// a page over real channels, and saving by difference into a bundle.
#include "engine/controls/hardware/entityctrl.h"
#include "engine/controls/hardware/writeback.h"
#include "engine/langpack.h"
#include "engine/storedchannelview.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/storedchannel.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace Quor::Ferlo::Logic::HardwareControls;

namespace {

// Exercises the inspector page base and its save helpers with no device behind them. Values stored
// straight into channels play the device's answers: a page binds editor views to channels, an edit
// makes it changed, a save makes it busy, and a matching delivery releases it. The write-back
// tests skip pages and pass a plain QObject's "value" property to the append functions, then look
// at the items left in the bundle. Captions depend on the EN language pack that initTestCase
// installs, so it has to run before the row tests.
void deliverInt(IStoredChannel &channel, int value)
{
    channel.store<int>(QUuid(), QDateTime::currentDateTimeUtc(), value, false, false, false);
}

// A page with two editors, "first" and "second", and a record of saves.
class TwoEditorCtrl : public EntityCtrl
{
    Q_OBJECT
    Q_PROPERTY(QObject *first MEMBER first)
    Q_PROPERTY(QObject *second MEMBER second)

public:
    QObject *first = nullptr;
    QObject *second = nullptr;
    int sets = 0;
    int cancels = 0;

protected:
    // Only counts and sends nothing, so after save() the page stays busy until the test itself
    // delivers values or the wait runs out.
    void set() override { ++sets; }
    void doCancel() override
    {
        ++cancels;
        // Refreshing puts each bound editor back to what its channel holds, which is how a
        // cancelled edit disappears.
        for (StoredChannelView *view : views())
            view->refresh();
    }
};

// Owns the items the append functions add. The destructor frees them even when a failed QCOMPARE
// returns from the test early.
struct Bundle
{
    QVector<Zenkot::SynItem *> items;
    ~Bundle() { qDeleteAll(items); }
};

// Allocated on the heap because the appended item carries this very pointer, as writeBack checks.
// The first argument is fixed, so addresses differ only by classId.
Zenkot::Address *unitAddress(int classId)
{
    return new Zenkot::Address(7, classId);
}

} // namespace

class HardwareControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_langpack = std::make_unique<Langpack>(&m_engine);
        m_langpack->load(QStringLiteral("EN"), false);
        // The instance is a raw pointer while m_langpack keeps ownership, so cleanupTestCase has
        // to clear it before the member is destroyed.
        Langpack::setInstance(m_langpack.get());
        QCOMPARE(Langpack::textOf("barInspectorId"), QStringLiteral("Id"));
    }

    void cleanupTestCase() { Langpack::setInstance(nullptr); }

    void bytesToText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The last byte must read as unsigned: 0xff gives 255, not -1. The explicit length keeps
        // the array at exactly three bytes.
        QTest::newRow("three") << QByteArray("\x01\x02\xff", 3) << QStringLiteral("1;2;255");
        QTest::newRow("none") << QByteArray() << QString();
        // One zero byte is data and gives "0", unlike the empty array above, which gives an empty
        // text.
        QTest::newRow("zero") << QByteArray(1, '\0') << QStringLiteral("0");
    }
    void bytesToText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Logic::HardwareControls::bytesToText(bytes), text);
    }

    // Rows are keyed by translated caption and listed in caption order.
    void rowsByCaption()
    {
        EntityCtrl control;
        QCOMPARE(control.entityId(), -1);
        QVERIFY(!control.initialGet());
        QVERIFY(!control.changed());
        QCOMPARE(control.info(), QJsonArray());

        control.setInfo("barInspectorType", QStringLiteral("MercuryElectricMeter"));
        control.setInfo("barInspectorName", QStringLiteral("Meter"));
        control.setInfo("barInspectorId", 3);
        // Setting the same caption again overwrites its row, so the expected list has a single
        // "Id" with 4.
        control.setInfo("barInspectorId", 4);
        // An invalid value still makes a row, shown with a null "val"; only the remove calls take
        // a row away.
        control.setInfoRaw("Build", QVariant());
        const QJsonArray expected{
            QJsonObject{{"key", "Build"}, {"val", QJsonValue()}},
            QJsonObject{{"key", "Id"}, {"val", 4}},
            QJsonObject{{"key", "Name"}, {"val", "Meter"}},
            QJsonObject{{"key", "Type"}, {"val", "MercuryElectricMeter"}},
        };
        QCOMPARE(control.info(), expected);

        // A raw caption equal to a translation is the same row.
        control.setInfoRaw("Id", 5);
        // removeInfo takes the translation key and removeInfoRaw the caption itself, matching the
        // two setters.
        control.removeInfo("barInspectorName");
        control.removeInfoRaw("Build");
        QCOMPARE(control.info(),
                 (QJsonArray{QJsonObject{{"key", "Id"}, {"val", 5}},
                             QJsonObject{{"key", "Type"}, {"val", "MercuryElectricMeter"}}}));
    }

    // changed follows the editors; a save keeps the page disabled until the
    // device brings both channels to the edited values.
    void saveWaitsForTheDevice()
    {
        // Declared first so that they are destroyed last, after the views and the page bound to
        // them.
        StoredChannel<int> channelA, channelB;
        deliverInt(channelA, 1);
        deliverInt(channelB, 2);
        TwoEditorCtrl control;
        StoredChannelView a, b, stray;
        control.first = &a;
        control.second = &b;
        QSignalSpy changedChanged(&control, &EntityCtrl::changedChanged);

        // With nothing bound yet the page is unchanged, and recalculating an unchanged state emits
        // no signal.
        control.calcChanged();
        QCOMPARE(changedChanged.count(), 0);
        // The name is looked up among the page's properties, so first and second must point at
        // their views before this. A name without such a property, like "missing" below, gives
        // nullptr.
        QCOMPARE(control.bindChannel("first", &channelA), &a);
        QCOMPARE(control.bindChannel("second", &channelB), &b);
        QCOMPARE(control.bindChannel("missing", &channelB), nullptr);
        // Binding alone fills the editor with the value the channel already holds.
        QCOMPARE(a.value(), QVariant(1));

        a.setValue(10);
        b.setValue(20);
        QVERIFY(control.changed());
        // Two edits give one signal, since it marks the switch from unchanged to changed and not
        // each edit.
        QCOMPARE(changedChanged.count(), 1);

        control.save();
        QCOMPARE(control.sets, 1);
        QVERIFY(control.busy());
        QVERIFY(!control.isEnabled());
        deliverInt(channelA, 10);
        a.setValue(10); // the first device answer leaves the second edit open
        QVERIFY(control.changed());
        QVERIFY(!control.isEnabled());
        // The last open edit now equals its channel, 20 against 20, so changed drops and the page
        // is released together with it. That is the second changedChanged.
        deliverInt(channelB, 20);
        QVERIFY(!control.changed());
        QVERIFY(!control.busy());
        QVERIFY(control.isEnabled());
        QCOMPARE(changedChanged.count(), 2);

        // Cancel: the editors re-read their channels at once.
        b.setValue(99);
        control.cancel();
        QCOMPARE(control.cancels, 1);
        // The editor returns to the latest delivered value, 20, not to the 2 it was first bound
        // with.
        QCOMPARE(b.value(), QVariant(20));
        QVERIFY(control.isEnabled());

        // A second view under a bound name replaces the first.
        control.second = &stray;
        QCOMPARE(control.bindChannel("second", &channelB), &stray);
        // The replaced view no longer counts: b differs from the channel's 20, yet the page stays
        // unchanged until stray is edited to 56.
        b.setValue(55);
        QVERIFY(!control.changed());
        stray.setValue(56);
        QVERIFY(control.changed());
    }

    // A device that never answers: busy ends after the wait, with a warning.
    void busyEndsWithoutAnswer()
    {
        StoredChannel<int> channel;
        deliverInt(channel, 1);
        TwoEditorCtrl control;
        StoredChannelView view;
        control.first = &view;
        control.bindChannel("first", &channel);
        control.setBusyTimeout(20);
        view.setValue(4);
        // Has to be registered before save(). QtTest fails the test if the message never comes, so
        // this also checks that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer within 20 ms")));
        control.save();
        QVERIFY(!control.isEnabled());
        // The wait ends on a timer, so the event loop must run; QTRY_VERIFY spins it while
        // polling.
        QTRY_VERIFY(control.isEnabled());
        QVERIFY(!control.busy());
        // Giving up does not drop the edit: the view still holds 4 against the channel's 1, so it
        // can be saved again.
        QVERIFY(control.changed());
    }

    void writeBack_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QVariant>("edited"); // invalid: no such property
        QTest::addColumn<QJsonValue>("payload"); // undefined: nothing appended
        QTest::addColumn<bool>("warns");

        // Undefined means no item is expected, while a JSON null is a real payload, as in "nval
        // none".
        const QJsonValue none(QJsonValue::Undefined);
        const QJsonObject ordered{{"a", 1}, {"b", QJsonArray{1, 2}}};
        QJsonObject reordered;
        // Inserted in the opposite order to show that key order alone is no change.
        reordered.insert("b", QJsonArray{1, 2});
        reordered.insert("a", 1);
        QTest::newRow("bool equal") << "bool" << QVariant(true) << QVariant(true) << none << false;
        QTest::newRow("bool changed") << "bool" << QVariant(false) << QVariant(true) << QJsonValue(true) << false;
        QTest::newRow("double equal") << "double" << QVariant(20.0) << QVariant(20.0) << none << false;
        // NaN equals nothing, so a readable edit over a NaN current value counts as changed.
        QTest::newRow("double nan current")
            << "double" << QVariant(std::nan("")) << QVariant(20.0) << QJsonValue(20.0) << false;
        QTest::newRow("double from text") << "double" << QVariant(1.0) << QVariant("2.5") << QJsonValue(2.5) << false;
        QTest::newRow("double unreadable") << "double" << QVariant(1.0) << QVariant("abc") << none << true;
        QTest::newRow("quint8 from int") << "quint8" << QVariant(3) << QVariant(4) << QJsonValue(4) << false;
        QTest::newRow("quint16 equal") << "quint16" << QVariant(300) << QVariant(300) << none << false;
        QTest::newRow("json reordered") << "json" << QVariant(ordered) << QVariant(reordered) << none << false;
        QTest::newRow("json changed")
            << "json" << QVariant(ordered) << QVariant(QJsonObject{{"a", 2}}) << QJsonValue(QJsonObject{{"a", 2}})
            << false;
        // Enums are sent by name: the editor holds 2 and the payload is "Luminosity".
        QTest::newRow("enum int") << "tuning" << QVariant(0) << QVariant(2) << QJsonValue("Luminosity") << false;
        QTest::newRow("enum equal") << "tuning" << QVariant(2) << QVariant(2) << none << false;
        // The predicate passed in writeBack treats 255 as "none", and a change to it is sent as
        // null instead of a number.
        QTest::newRow("nval none") << "nval" << QVariant(7) << QVariant(255) << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("nval none equal") << "nval" << QVariant(255) << QVariant(255) << none << false;
        QTest::newRow("nval value") << "nval" << QVariant(7) << QVariant(9) << QJsonValue(9) << false;
        // QML numbers may arrive as doubles; 255.0 is still in range and is sent as 255.
        QTest::newRow("quint8 max") << "quint8" << QVariant(3) << QVariant(255.0) << QJsonValue(255) << false;
        // A plain cast to quint8 would turn 300 into 44. Out-of-range values are refused with a
        // warning and nothing is appended.
        QTest::newRow("quint8 beyond") << "quint8" << QVariant(3) << QVariant(300) << none << true;
        QTest::newRow("quint8 beyond, QML number") << "quint8" << QVariant(3) << QVariant(300.0) << none << true;
        QTest::newRow("quint8 negative") << "quint8" << QVariant(3) << QVariant(-1) << none << true;
        // One above the quint16 maximum of 65535, which a plain cast would turn into 0.
        QTest::newRow("quint16 beyond") << "quint16" << QVariant(3) << QVariant(65536) << none << true;
        QTest::newRow("nval beyond") << "nval" << QVariant(7) << QVariant(256) << none << true;
        QTest::newRow("missing property") << "quint8" << QVariant(0) << QVariant() << none << true;
        QTest::newRow("missing enum") << "tuning" << QVariant(1) << QVariant() << none << true;
    }
    void writeBack()
    {
        QFETCH(QString, form);
        QFETCH(QVariant, current);
        QFETCH(QVariant, edited);
        QFETCH(QJsonValue, payload);
        QFETCH(bool, warns);

        QObject editor;
        editor.setObjectName(QStringLiteral("editor"));
        // Rows with an invalid edited value leave the editor without the property, which is the
        // missing case.
        if (edited.isValid())
            editor.setProperty("value", edited);
        if (warns)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("\"value\" (missing or not|holds .*, beyond) ")));
        Bundle bundle;
        Zenkot::Address *address = unitAddress(32100102);
        if (form == QLatin1String("bool"))
            appendIfChanged<bool>(current.toBool(), &editor, "value", bundle.items, address);
        else if (form == QLatin1String("double"))
            appendIfChanged<double>(current.toDouble(), &editor, "value", bundle.items, address);
        else if (form == QLatin1String("quint8"))
            appendIfChanged<quint8>(quint8(current.toUInt()), &editor, "value", bundle.items, address);
        else if (form == QLatin1String("quint16"))
            appendIfChanged<quint16>(quint16(current.toUInt()), &editor, "value", bundle.items, address);
        else if (form == QLatin1String("json"))
            appendIfChanged<QJsonObject>(current.toJsonObject(), &editor, "value", bundle.items, address);
        else if (form == QLatin1String("tuning"))
            appendEnumIfChanged<Zenkot::TuningType::Enum>(Zenkot::TuningType::Enum(current.toInt()), &editor,
                                                          "value", bundle.items, address, QString());
        else if (form == QLatin1String("nval"))
            appendNValIfChanged(quint8(current.toUInt()), &editor, "value", bundle.items, address,
                                [](quint8 v) { return v == 255; });
        else
            QFAIL("unknown form");

        // An unchanged or refused edit must leave the bundle empty, so there is no item to look at
        // further.
        if (payload.isUndefined()) {
            QVERIFY(bundle.items.isEmpty());
            return;
        }
        QCOMPARE(bundle.items.size(), 1);
        const Zenkot::SynItem *item = bundle.items.first();
        QCOMPARE(item->action, Zenkot::Action::set);
        QVERIFY(item->hasRequestId());
        // Compares pointers, not contents. The cast gives both sides the same type, which QCOMPARE
        // needs.
        QCOMPARE(item->address(), static_cast<const Zenkot::Address *>(address));
        QCOMPARE(item->dataJson(), (QJsonObject{{"value", payload}}));
    }

    // Three changes in a row: three items in call order, each its own request.
    void writeBackBundle()
    {
        QObject a, b, c;
        a.setProperty("value", true);
        b.setProperty("value", 12);
        c.setProperty("value", 1);
        Bundle bundle;
        appendIfChanged<bool>(false, &a, "value", bundle.items, unitAddress(1));
        appendIfChanged<quint16>(quint16(11), &b, "value", bundle.items, unitAddress(2));
        appendEnumIfChanged<Zenkot::TuningType::Enum>(Zenkot::TuningType::Combo, &c, "value", bundle.items,
                                                      unitAddress(3), QString());
        QCOMPARE(bundle.items.size(), 3);
        QSet<QUuid> ids;
        for (int i = 0; i < 3; ++i) {
            // The addresses were made with class ids 1, 2 and 3, so i + 1 proves the items keep
            // call order.
            QCOMPARE(bundle.items.at(i)->address()->classId, i + 1);
            ids.insert(bundle.items.at(i)->requestId());
        }
        // A set drops duplicates, so a size of 3 means that no two items share a request id.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(bundle.items.at(2)->dataJson(), (QJsonObject{{"value", "Presence"}}));
    }

private:
    // Declared before m_langpack, which is built on this engine, so that the engine is destroyed
    // after it.
    QQmlEngine m_engine;
    std::unique_ptr<Langpack> m_langpack;
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(HardwareControlsTest)
#include "tst_hardwarecontrols.moc"
