/*
 * Checks the session-wide settings object: its start values, the web token it takes from a topic,
 * and when its properties signal a change. Tests build their own SessionSettings on the stack, so
 * no state carries over from one to the next. In the table-driven tests Qt Test runs the _data
 * slot first, then calls the slot of the same name once per row. Change signals are counted by a
 * QSignalSpy, which has to exist before the first write because it records only what is emitted
 * afterwards.
 */
#include "system/sessionsettings.h"

#include <QtConcurrent>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::System;

class TestSessionSettings : public QObject
{
    Q_OBJECT

private slots:
    void startValues()
    {
        SessionSettings settings;
        // Constructing the object is enough to make instance() return it; no separate registration
        // step is needed.
        QCOMPARE(SessionSettings::instance(), &settings);
        QCOMPARE(settings.selectedVentUnit(), -1);
        QCOMPARE(settings.meetingRoomSelected(), -1);
        QCOMPARE(settings.preferencesBarPage(), 0);
        QCOMPARE(settings.antialiasingMaxSamples(), 0u);
        QVERIFY(!settings.showAIRFSLabels() && !settings.operReportMode() && !settings.spacePressed());
        QVERIFY(settings.webToken().isEmpty());
        for (const char *preset : {"dimmerPreset", "rgbPreset", "rgbsPreset", "rgbwPreset", "rgbwsPreset", "twPreset",
                                   "swPreset", "blindPreset", "shutterPreset", "curtainPreset"})
            QCOMPARE(settings.property(preset).toJsonObject(), QJsonObject());
        // propertyOffset() is the number of properties inherited from base classes, so the
        // difference counts those the class declares itself. Adding or removing a property means
        // changing this number too.
        QCOMPARE(settings.metaObject()->propertyCount() - settings.metaObject()->propertyOffset(), 18);
    }

    void webTokenFromTopic_data()
    {
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("signalCount");
        const QString topic = SessionSettings::webTokenTopic;
        // signalCount is the number of emissions after all of a row's payloads, not per payload:
        // "abc" sent twice gives 1, while "abc" then "abd" gives 2.
        QTest::newRow("token") << QStringList{topic} << QList<QByteArray>{"abc"} << QByteArray("abc") << 1;
        QTest::newRow("same token twice") << QStringList{topic, topic} << QList<QByteArray>{"abc", "abc"}
                                          << QByteArray("abc") << 1;
        QTest::newRow("new token") << QStringList{topic, topic} << QList<QByteArray>{"abc", "abd"}
                                   << QByteArray("abd") << 2;
        QTest::newRow("other topic") << QStringList{"Application/Dashboard/Other"} << QList<QByteArray>{"abc"}
                                     << QByteArray() << 0;
        // Topic names match by exact case, so this lower-case spelling leaves the token empty and
        // emits nothing.
        QTest::newRow("letter case differs") << QStringList{"application/dashboard/webtoken"}
                                             << QList<QByteArray>{"abc"} << QByteArray() << 0;
        // An empty payload replaces the token instead of being ignored: "abc" is stored, then "",
        // hence two signals.
        QTest::newRow("empty payload is stored") << QStringList{topic, topic} << QList<QByteArray>{"abc", ""}
                                                 << QByteArray("") << 2;
        // Guards the comparison of lengths: if only the first two bytes were compared, "ab" would
        // pass for the stored "abc" and the change would be lost.
        QTest::newRow("prefix of the stored token") << QStringList{topic, topic} << QList<QByteArray>{"abc", "ab"}
                                                    << QByteArray("ab") << 2;
    }
    void webTokenFromTopic()
    {
        QFETCH(QStringList, topics);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(QByteArray, token);
        QFETCH(int, signalCount);
        SessionSettings settings;
        Synchronizer::ITopicReader *reader = &settings; // as the topic manager holds it
        QSignalSpy spy(&settings, &SessionSettings::webTokenChanged);
        // The two lists are read in parallel, so a row needs a payload for each topic.
        for (int i = 0; i < topics.size(); ++i)
            reader->readTopic(topics[i], payloads[i], 0);
        QCOMPARE(spy.count(), signalCount);
        QCOMPARE(settings.webToken(), token);
    }

    // The topic manager may deliver on its own thread; QML hears of it on the main thread.
    void webTokenFromAnotherThread()
    {
        SessionSettings settings;
        QThread *seenOn = nullptr;
        // With this as receiver and a queued connection, the lambda runs on the test's thread. A
        // direct connection would run it on the emitting worker and record that thread instead.
        connect(&settings, &SessionSettings::webTokenChanged, this, [&] { seenOn = QThread::currentThread(); },
                Qt::QueuedConnection);
        // Waiting here keeps settings, captured by reference, alive until the worker is done with
        // it. The token is already stored by then, but the lambda has not run: its call is still a
        // posted event.
        QtConcurrent::run([&settings] { settings.readTopic(SessionSettings::webTokenTopic, "t0k3n", 0); })
            .waitForFinished();
        // The macro spins the event loop while it waits, which is what delivers the queued call
        // and turns seenOn from null into the main thread.
        QTRY_COMPARE_WITH_TIMEOUT(seenOn, QThread::currentThread(), 10000);
        QCOMPARE(settings.webToken(), QByteArray("t0k3n"));
    }

    void presetsCompareAsObjects()
    {
        SessionSettings settings;
        QSignalSpy spy(&settings, &SessionSettings::twPresetChanged);
        const QJsonObject preset{{"captionText", "Warm"}, {"color", 3000}, {"level", 80}};
        settings.setTwPreset(preset);
        // Same keys and values written in another order. QJsonObject equality ignores insertion
        // order, so the setter sees no change and the count stays at 1.
        settings.setTwPreset(QJsonObject{{"level", 80}, {"color", 3000}, {"captionText", "Warm"}});
        QCOMPARE(spy.count(), 1);
        QJsonObject changed = preset;
        // One differing value, 80 to 81, is enough to make the objects unequal and bring the
        // second signal.
        changed["level"] = 81;
        settings.setTwPreset(changed);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(settings.twPreset(), changed);
    }

    // Each value must differ from the property's start value, such as 12 against -1 for
    // selectedVentUnit; otherwise the first write would change nothing and the expected single
    // signal would not come.
    void plainProperties_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("selectedVentUnit") << QByteArray("selectedVentUnit") << QVariant(12);
        QTest::newRow("showAIRFSLabels") << QByteArray("showAIRFSLabels") << QVariant(true);
        QTest::newRow("operReportMode") << QByteArray("operReportMode") << QVariant(true);
        QTest::newRow("preferencesBarPage") << QByteArray("preferencesBarPage") << QVariant(3);
        QTest::newRow("meetingRoomSelected") << QByteArray("meetingRoomSelected") << QVariant(7);
        QTest::newRow("spacePressed") << QByteArray("spacePressed") << QVariant(true);
        QTest::newRow("blindPreset") << QByteArray("blindPreset")
                                     << QVariant(QJsonObject{{"rotation", 45}, {"opening", 20}});
    }
    void plainProperties()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        SessionSettings settings;
        // Going through the meta-object, as QML does, lets one body test properties of different
        // types and find each one's own notify signal.
        const QMetaProperty meta = settings.metaObject()->property(settings.metaObject()->indexOfProperty(property));
        QSignalSpy spy(&settings, meta.notifySignal());
        QVERIFY(meta.write(&settings, value));
        // write() still returns true for the repeated value, since it reports that the setter was
        // called, not that something changed. The spy shows that the setter stayed silent.
        QVERIFY(meta.write(&settings, value));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(meta.read(&settings), value);
    }

    void antialiasingMaxSamplesHasNoSignal()
    {
        SessionSettings settings;
        settings.setAntialiasingMaxSamples(8);
        settings.setAntialiasingMaxSamples(8);
        QCOMPARE(settings.antialiasingMaxSamples(), 8u);
        // A constant property has no notify signal, so a QML binding is not re-evaluated after a
        // later set; the value has to be in place before bindings read it.
        QVERIFY(settings.metaObject()->property(settings.metaObject()->indexOfProperty("antialiasingMaxSamples")).isConstant());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSessionSettings)
#include "tst_sessionsettings.moc"
