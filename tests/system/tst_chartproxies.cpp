/*
 * The tests here emit the signals of chart and journal proxies and watch what reaches the slots of
 * the object that owns them. Three small sources each hold a proxy as a member, hand it their own
 * pointer and record the calls. The cases cover plain relaying, emission from another thread, an
 * owner that lacks the slots, and deletion of the owner.
 */
#include "system/chartproxies.h"

#include "support/messagecapture.h"

#include <QtConcurrent>
#include <QtTest>

using namespace Quor::Ferlo::System;

namespace {

// Stands for a history data source: owns its proxy as a member, as the real
// sources do, and counts what reaches its slots.
class JsonChartSource : public QObject
{
    Q_OBJECT

public:
    // The QObject base is ready when this member is initialised, and metaObject() already answers
    // for JsonChartSource, so the proxy's constructor can find the slots declared here. The
    // recording members below are not built yet, so nothing may be emitted that early.
    JsonChartProxy proxy{this};
    QList<QUuid> histories;
    QList<QPair<qreal, bool>> currents;
    QThread *lastThread = nullptr;

public slots:
    void updateHistory(const QJsonObject &, const QDateTime &, const QUuid &id)
    {
        histories << id;
        lastThread = QThread::currentThread();
    }
    void updateCurrent(const QPair<qreal, bool> &value, const QDateTime &, bool)
    {
        currents << value;
        lastThread = QThread::currentThread();
    }
};

class JournalSource : public QObject
{
    Q_OBJECT

public:
    JsonJournalProxy proxy{this};
    int histories = 0;
    QJsonObject lastRecord;

public slots:
    void updateHistory(const QJsonArray &, const QDateTime &, const QUuid &) { ++histories; }
    void updateCurrent(const QJsonObject &record, const QDateTime &, bool) { lastRecord = record; }
};

class CsvSource : public QObject
{
    Q_OBJECT

public:
    CSVChartProxy proxy{this};
    QJsonValue last;

public slots:
    void updateHistory(const QJsonValue &value, const QDateTime &, const QUuid &) { last = value; }
};

} // namespace

class TestChartProxies : public QObject
{
    Q_OBJECT

private slots:
    void relaysToTheOwner()
    {
        JsonChartSource chart;
        const QUuid id = QUuid::createUuid();
        emit chart.proxy.updateHistory(QJsonObject{{"v", 1}}, QDateTime::currentDateTime(), id);
        emit chart.proxy.updateHistory(QJsonObject{{"v", 1}}, QDateTime::currentDateTime(), id);
        QCOMPARE(chart.histories, (QList<QUuid>{id, id})); // no filtering
        emit chart.proxy.updateCurrent(qMakePair(21.5, true), QDateTime::currentDateTime(), false);
        QCOMPARE(chart.currents.size(), 1);
        QCOMPARE(chart.currents.at(0).first, 21.5);

        JournalSource journal;
        emit journal.proxy.updateHistory(QJsonArray{1, 2}, QDateTime(), QUuid());
        emit journal.proxy.updateCurrent(QJsonObject{{"event", "door"}}, QDateTime(), true);
        QCOMPARE(journal.histories, 1);
        QCOMPARE(journal.lastRecord["event"].toString(), QString("door"));

        CsvSource csv;
        emit csv.proxy.updateHistory(QJsonValue("1;2;3"), QDateTime(), QUuid());
        QCOMPARE(csv.last.toString(), QString("1;2;3"));
    }

    void otherThreadsAreQueued()
    {
        JsonChartSource chart;
        QtConcurrent::run([&chart] {
            emit chart.proxy.updateCurrent(qMakePair(1.5, false), QDateTime::currentDateTime(), true);
        }).waitForFinished();
        // A call across threads is posted as an event to the owner's thread. No event loop has run
        // here since, so the list is still empty; the next line spins the loop until the slot has
        // run.
        QCOMPARE(chart.currents.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(chart.currents.size(), 1, 10000);
        QCOMPARE(chart.lastThread, QThread::currentThread());
        QCOMPARE(chart.currents.at(0), qMakePair(1.5, false));
    }

    void ownerWithoutSlotsOnlyWarns()
    {
        TestSupport::MessageCapture capture;
        {
            QObject owner;
            auto *proxy = new JsonJournalProxy(&owner);
            emit proxy->updateCurrent(QJsonObject(), QDateTime(), false);
        }
        // An owner with neither slot fails both connections, hence at least two warnings; the
        // emission above finds no receiver.
        QVERIFY(capture.countContaining(QtWarningMsg, "No such slot") >= 2);
    }

    void destroyingTheOwnerDisconnects()
    {
        auto *chart = new JsonChartSource;
        // The proxy is a member, so it dies within the delete of its owner and reports that once.
        QSignalSpy destroyed(&chart->proxy, &QObject::destroyed);
        delete chart;
        QCOMPARE(destroyed.count(), 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestChartProxies)
#include "tst_chartproxies.moc"
