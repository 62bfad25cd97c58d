/*
 * Checks how incoming items, variables and topic messages find their receivers, and what happens
 * to those that arrive before a receiver is registered. VariableManager routes items by entity and
 * class and variables by a packed key, while MQTTManagerObject walks a tree of topic levels; both
 * park what nobody takes yet, within limits, and try again from a timer. The small classes at the
 * top record each delivery as a line of text, so that a test can compare content and order in one
 * step. Tests either call processExtraMaps() or processExtraData() directly for a retry at a known
 * moment, or run the event loop to see the timer do it. The access rights of IKiroManager and the
 * building of topics from class ids are covered as well.
 */
#include "synchronizer/ikiromanager.h"
#include "synchronizer/itopicreader.h"
#include "synchronizer/ivariableprocessor.h"
#include "synchronizer/mqttmanager.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/packetio.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/bundleitem.h"
#include "zenkot/classid.h"
#include "zenkot/units/jiitemreader.h"

#include "support/messagecapture.h"

#include <QBuffer>
#include <QMutexLocker>
#include <QtTest>

using namespace Quor::Ferlo::Synchronizer;
using Quor::Ferlo::Zenkot::AckItem;
using Quor::Ferlo::Zenkot::Address;
using Quor::Ferlo::Zenkot::SynItem;
using TestSupport::MessageCapture;

namespace {

// Items are told apart by the first byte of their request id.
QUuid idOf(int n)
{
    // The number goes into data1, the first 32 bits of the UUID, and the readers get it back from
    // requestId().data1.
    return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Works for SynItem and AckItem because both take the same constructor arguments and an Address.
// The tag is set separately, as the Address is built from entity and class only; those two form
// the routing key, and the tag separates items under one key.
template<typename Item>
Item makeItem(int entity, int classId, const QString &tag, int n)
{
    const QUuid id = idOf(n);
    Item item(&id, 0);
    auto *address = new Address(entity, classId);
    address->tag = tag;
    item.setAddress(address);
    return item;
}

SynItem syn(int entity, int classId, const QString &tag, int n)
{
    return makeItem<SynItem>(entity, classId, tag, n);
}

AckItem ack(int entity, int classId, const QString &tag, int n)
{
    return makeItem<AckItem>(entity, classId, tag, n);
}

// Records what reaches it as "syn N" / "ack N" / "reset".
class Reader : public Quor::Ferlo::Zenkot::JIItemReader
{
public:
    void reset() override { log << QStringLiteral("reset"); }
    void readSynItem(const SynItem &item) override
    {
        log << QStringLiteral("syn %1").arg(item.requestId().data1);
    }
    void readAckItem(const AckItem &item) override
    {
        log << QStringLiteral("ack %1").arg(item.requestId().data1);
    }
    QStringList log;
};

class Processor : public IVariableProcessor
{
public:
    // A line reads key:value:initial with the key in hex, so "503:1:1" is the value 1 for key
    // 0x503, delivered as an initial one.
    void process(const Variable &variable, bool initial) override
    {
        log << QStringLiteral("%1:%2:%3").arg(variable.key(), 0, 16).arg(variable.value().toInt()).arg(initial);
    }
    QStringList log;
};

Variable intVariable(quint32 key, int n)
{
    Value value;
    value.setInt(n);
    return Variable(key, value);
}

class TopicReader : public ITopicReader
{
public:
    void readTopic(const QString &topic, const QByteArray &payload, int third) override
    {
        log << topic + QLatin1Char('=') + QString::fromUtf8(payload);
        // The line is logged before this check, because a failing QCOMPARE returns from
        // readTopic() only and the calling test goes on.
        QCOMPARE(third, 0);
    }
    QStringList log;
};

class TopicManager : public MQTTManagerObject
{
public:
    // Stands in for the network side: the topics of both kinds of request are just collected, so
    // the topic tree can be tested without a device.
    void subscribeRemote(const QStringList &topics) override { remote << topics; }
    void unsubscribeRemote(const QStringList &topics) override { remote << topics; }
    QStringList remote;
};

// The sending half of the interface is stubbed out, which leaves the state kept by IKiroManager
// itself: the access map, the variable manager and the pointer to the topic manager.
class Manager : public IKiroManager
{
public:
    void send(const QVector<SynItem *> &) override {}
    void sendAck(const QVector<AckItem *> &) override {}
    void handshake(int) override {}
    void sendVariables(const QVector<Variable> &, bool, bool) override {}
    void upload(const QByteArray &, const QString &) override {}
};

// Entity 5 and class 1010101, the pair that syn(5, 1010101, ...) and ack(5, 1010101, ...) are
// routed by.
const QPair<int, int> unitKey(5, 1010101);

} // namespace

class TestSynchronizerRouting : public QObject
{
    Q_OBJECT

private slots:
    // --- items -------------------------------------------------------------

    void parkedItemReachesLateReaderOnTheTimer()
    {
        VariableManager manager;
        Reader reader;
        {
            // The lock is limited to the block so that it is released before the event loop runs,
            // where the timed retry delivers.
            QMutexLocker lock(manager.mutex());
            manager.receiveSynItem(syn(5, 1010101, QString(), 1));
        }
        // Leaves the item parked for a while with no reader; it must neither expire nor get lost.
        QTest::qWait(200);
        {
            QMutexLocker lock(manager.mutex());
            manager.insertReader(unitKey, &reader);
        }
        // Nothing here asks for a retry, so the item can only arrive through the timer that the
        // registration set off.
        QTRY_COMPARE_WITH_TIMEOUT(reader.log, QStringList({"syn 1"}), 5000);
        QCOMPARE(manager.parkedItemCount(), 0);
    }

    void parkedPairs_data()
    {
        QTest::addColumn<QStringList>("arrivals"); // "syn N tag" / "ack N tag"
        QTest::addColumn<QStringList>("delivered");
        // For each tag at most one item and one ack wait together, and the ack goes first whatever
        // the order of arrival. If something arrives of a kind that is already waiting, the whole
        // pair is discarded and the newcomer starts afresh: after ack 1 and syn 2, syn 3 finds syn
        // 2 waiting, so ack 1 and syn 2 both go.
        QTest::newRow("ack before item") << QStringList{"ack 1 T", "syn 2 T"} << QStringList{"ack 1", "syn 2"};
        QTest::newRow("item before ack, ack still first") << QStringList{"syn 1 T", "ack 2 T"}
                                                           << QStringList{"ack 2", "syn 1"};
        QTest::newRow("later item replaces item and ack") << QStringList{"ack 1 T", "syn 2 T", "syn 3 T"}
                                                          << QStringList{"syn 3"};
        QTest::newRow("later ack replaces ack and item") << QStringList{"ack 1 T", "syn 2 T", "ack 3 T"}
                                                         << QStringList{"ack 3"};
        // Tags are delivered in sorted order, not by arrival: a comes before b although b was
        // parked first.
        QTest::newRow("tags in order") << QStringList{"syn 1 b", "syn 2 a"} << QStringList{"syn 2", "syn 1"};
    }
    void parkedPairs()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, delivered);
        VariableManager manager;
        for (const QString &arrival : arrivals) {
            // The parts are kind, number and tag, so "syn 2 T" becomes syn(5, 1010101, "T", 2).
            const QStringList parts = arrival.split(QLatin1Char(' '));
            if (parts.at(0) == QLatin1String("syn"))
                manager.receiveSynItem(syn(5, 1010101, parts.at(2), parts.at(1).toInt()));
            else
                manager.receiveAckItem(ack(5, 1010101, parts.at(2), parts.at(1).toInt()));
        }
        Reader reader;
        manager.insertReader(unitKey, &reader);
        // Called directly instead of waiting for the timer. The second call must deliver nothing
        // more, since a delivered item is no longer parked.
        manager.processExtraMaps();
        QCOMPARE(reader.log, delivered);
        manager.processExtraMaps();
        QCOMPARE(reader.log, delivered);
    }

    void liveItemFlushesItsTagOnly()
    {
        VariableManager manager;
        manager.receiveAckItem(ack(5, 1010101, "T", 1));
        manager.receiveSynItem(syn(5, 1010101, "T", 2));
        manager.receiveSynItem(syn(5, 1010101, "U", 3));
        manager.receiveSynItem(syn(6, 1010101, "T", 9)); // another key stays parked
        Reader reader;
        manager.insertReader(unitKey, &reader);
        // A live item first brings out what waits under its own tag, so the reader sees ack 1 and
        // syn 2 before syn 4. Whatever is parked under other tags of that key is dropped without
        // delivery, here syn 3; the item of entity 6 is not touched.
        manager.receiveSynItem(syn(5, 1010101, "T", 4));
        QCOMPARE(reader.log, QStringList({"ack 1", "syn 2", "syn 4"}));
        manager.processExtraMaps();
        QCOMPARE(reader.log.size(), 3); // U's parked item is gone
        QCOMPARE(manager.parkedItemCount(), 1);
    }

    void itemsWithoutAddressIgnored()
    {
        VariableManager manager;
        // Without an address there is no key to route or park by, so the item is dropped without
        // an error.
        manager.receiveSynItem(SynItem());
        manager.receiveAckItem(AckItem());
        QCOMPARE(manager.parkedItemCount(), 0);
    }

    void readerRegistration()
    {
        VariableManager manager;
        Reader first;
        Reader second;
        QVERIFY(manager.insertReader(unitKey, &first));
        // The first reader keeps the key: another one is refused with false, while registering the
        // same one again counts as success. To change readers, removeReader() has to come first.
        QVERIFY(!manager.insertReader(unitKey, &second));
        QVERIFY(manager.insertReader(unitKey, &first));
        manager.receiveSynItem(syn(5, 1010101, QString(), 1));
        manager.removeReader(unitKey);
        QVERIFY(manager.insertReader(unitKey, &second));
        manager.receiveSynItem(syn(5, 1010101, QString(), 2));
        QCOMPARE(first.log, QStringList({"syn 1"}));
        QCOMPARE(second.log, QStringList({"syn 2"}));

        manager.resetReaders();
        QCOMPARE(second.log.last(), QStringLiteral("reset"));
        // clear() forgets the readers too, so the next item is parked and the second log stays at
        // its two lines, "syn 2" and "reset".
        manager.clear();
        manager.receiveSynItem(syn(5, 1010101, QString(), 3));
        QCOMPARE(second.log.size(), 2);
        QCOMPARE(manager.parkedItemCount(), 1);
    }

    // A reader may register and remove readers from inside a delivery.
    void reentrantDelivery()
    {
        VariableManager manager;
        struct Reentrant : Reader
        {
            VariableManager *manager = nullptr;
            void readSynItem(const SynItem &item) override
            {
                // Removing the reader has to come before sending item 99. With the reader still
                // registered the item would be delivered at once and this method would call itself
                // again.
                Reader::readSynItem(item);
                manager->removeReader(unitKey);
                manager->receiveSynItem(syn(5, 1010101, "x", 99)); // parks now
            }
        } reader;
        reader.manager = &manager;
        manager.receiveSynItem(syn(5, 1010101, "a", 1));
        manager.receiveSynItem(syn(5, 1010101, "b", 2));
        manager.insertReader(unitKey, &reader);
        // Item a is delivered and its reader removes itself, so b no longer has a receiver and
        // goes back to waiting next to the new x. The reader must therefore be looked up again for
        // each item, and the parked data must stand being changed during a delivery.
        manager.processExtraMaps();
        QCOMPARE(reader.log, QStringList({"syn 1"}));
        QCOMPARE(manager.parkedItemCount(), 2); // b waits again, x is new
    }

    // --- variables ---------------------------------------------------------

    void variableInitialFlags()
    {
        VariableManager manager;
        Processor processor;
        manager.insertProcessor(0x503, &processor);
        manager.receiveVariable(intVariable(0x503, 1));
        manager.receiveVariable(intVariable(0x503, 2));
        // Only the first value of a key counts as initial. After these resets the next value is
        // initial again, which is why 503:3 ends in 1 after 503:2 ended in 0.
        manager.resetReaders();
        manager.resetInitial();
        manager.receiveVariable(intVariable(0x503, 3));
        QCOMPARE(processor.log, QStringList({"503:1:1", "503:2:0", "503:3:1"}));

        Processor other;
        manager.insertProcessor(0x503, &other); // first registration stays
        manager.receiveVariable(intVariable(0x503, 4));
        QCOMPARE(other.log, QStringList());
        manager.removeProcessor(0x503);
        // With the processor gone the value is parked, not dropped.
        manager.receiveVariable(intVariable(0x503, 5));
        QCOMPARE(manager.parkedVariableCount(), 1);
    }

    void parkedVariablesInArrivalOrder()
    {
        VariableManager manager;
        manager.receiveVariable(intVariable(0x101, 1));
        manager.receiveVariable(intVariable(0x202, 2));
        manager.receiveVariable(intVariable(0x303, 3));
        // Unlike items, values of one key do not replace each other: 1 and 4 both wait, and they
        // keep their place among the other keys.
        manager.receiveVariable(intVariable(0x101, 4));
        Processor processor;
        manager.insertProcessor(0x101, &processor);
        manager.insertProcessor(0x202, &processor);
        manager.processExtraMaps();
        // The order is that of arrival across all keys, and 101:4 is no longer initial because
        // 101:1 went before it. The value for 0x303 has no processor and remains parked.
        QCOMPARE(processor.log, QStringList({"101:1:1", "202:2:1", "101:4:0"}));
        QCOMPARE(manager.parkedVariableCount(), 1);
    }

    void keys()
    {
        // A key is the entity id times 256 plus the index, kept to 32 bits. The top byte of
        // 0x01000005 is lost in the shift, so it gives the same key as 5. An index above 255 runs
        // into the id: 0x500 + 0x100 = 0x600.
        QCOMPARE(VariableManager::makeKey(0x01000005, 3), quint32(0x503));
        QCOMPARE(VariableManager::makeKey(5, 3), quint32(0x503));
        QCOMPARE(VariableManager::makeKey(5, 0x100), quint32(0x600)); // added, not or-ed
        // The id comes back without a sign, as 0xFFFFFF and not as -1.
        QCOMPARE(VariableManager::keyEntityId(0xFFFFFF03u), 0xFFFFFF);
        QCOMPARE(VariableManager::keyIndex(0x503), 3);
    }

    // --- bounds on parked data ----------------------------------------------

    void parkingBounds()
    {
        MessageCapture capture;
        VariableManager manager;
        // At most 2 entries per key and 3 in all. Items and variables are counted apart: 3 items
        // and 2 variables wait at the same time below.
        manager.setParkingLimits(2, 3);
        // Three tags of one key: the oldest tag goes.
        manager.receiveSynItem(syn(5, 1010101, "a", 1));
        manager.receiveSynItem(syn(5, 1010101, "b", 2));
        manager.receiveSynItem(syn(5, 1010101, "c", 3));
        QCOMPARE(manager.parkedItemCount(), 2);
        // Two more keys: the oldest entry in all goes.
        manager.receiveSynItem(syn(6, 1010101, QString(), 4));
        manager.receiveSynItem(syn(7, 1010101, QString(), 5));
        // With a already dropped, b, c and item 4 fill the total of 3; item 5 then pushes out b,
        // the oldest. That leaves only item 3 for the reader of entity 5, and 2 drops to report.
        QCOMPARE(manager.parkedItemCount(), 3);

        for (int n = 0; n < 5; ++n)
            manager.receiveVariable(intVariable(0x101, n));
        QCOMPARE(manager.parkedVariableCount(), 2);

        Reader reader;
        manager.insertReader(unitKey, &reader);
        Processor processor;
        manager.insertProcessor(0x101, &processor);
        manager.processExtraMaps();
        QCOMPARE(reader.log, QStringList({"syn 3"}));
        // Of the values 0 to 4 the last two survive. The initial mark is given on delivery, so it
        // goes to 3, the first value the processor gets to see.
        QCOMPARE(processor.log, QStringList({"101:3:1", "101:4:0"}));
        // The report gives a total for each kind together with the limits in force: 2 items, and 3
        // of the 5 variables.
        QVERIFY(capture.contains(QtWarningMsg, QStringLiteral("parked items dropped: 2 (at most 2 per key, 3 in all)")));
        QVERIFY(capture.contains(QtWarningMsg,
                                 QStringLiteral("parked variables dropped: 3 (at most 2 per key, 3 in all)")));
    }

    // --- the manager interface ----------------------------------------------

    void accessRights()
    {
        Manager manager;
        using Rights = Quor::Ferlo::Auth::AccessRights;
        // No map and an empty map mean opposite things: until a map is set everybody is an Editor,
        // whereas an empty map grants nothing. Code that has no rights to pass must therefore not
        // pass an empty map.
        QCOMPARE(manager.accessRights({0, 5}), Rights::Editor);
        IKiroManager::AccessMap empty;
        manager.setAccessRights(std::move(empty));
        QCOMPARE(manager.accessRights({0, 5}), Rights::None);

        IKiroManager::AccessMap rights{{{0, 5}, Rights::Reviewer}};
        manager.setAccessRights(std::move(rights));
        QCOMPARE(manager.accessRights({0, 5}), Rights::Reviewer);
        QCOMPARE(manager.accessRights({1, 5}), Rights::None);
        // setAccessRights() swaps, so the caller's variable ends up with the map that was in force
        // before, here the empty one.
        QVERIFY(rights.isEmpty()); // received the previous (empty) map

        manager.clearAccessRights();
        QCOMPARE(manager.accessRights({0, 5}), Rights::Editor);
        QVERIFY(!manager.mqttManager());

        Reader reader;
        // Checked by the compiler: the manager must convert to a JIPacketWriter.
        Quor::Ferlo::Zenkot::JIPacketWriter *writer = &manager;
        Q_UNUSED(writer);
        manager.variableManager()->insertReader(unitKey, &reader);
        manager.variableManager()->receiveSynItem(syn(5, 1010101, QString(), 1));
        QCOMPARE(reader.log, QStringList({"syn 1"}));
    }

    // --- topics --------------------------------------------------------------

    void topicTree()
    {
        TopicManager manager;
        TopicReader r1, r2, r3;
        // A message goes down the tree level by level and is taken by the first reader on its way,
        // so a reader on A/B also gets A/B/C.
        manager.subscribe("A/B", &r1);
        manager.dispatch("A/B/C", "1");
        QCOMPARE(r1.log, QStringList({"A/B/C=1"}));

        manager.subscribe("A", &r1);
        manager.dispatch("A/B", "2");
        QCOMPARE(r1.log.last(), QStringLiteral("A/B=2"));

        // A reader on a prefix takes everything below it; passing through an
        // existing child clears the reader of the level passed.
        TopicManager other;
        other.subscribe("A", &r1);
        // B is new below A, so A keeps its reader and r1, standing higher up, takes A/B before r2
        // can.
        other.subscribe("A/B", &r2);
        other.dispatch("A/B", "3");
        QCOMPARE(r1.log.last(), QStringLiteral("A/B=3"));
        QCOMPARE(r2.log, QStringList());
        // This time the path goes from A through the existing B, which clears r1 from A. C is new,
        // so r2 stays on B and takes A/B/C, and r3 further down gets nothing.
        other.subscribe("A/B/C", &r3);
        other.dispatch("A/B/C", "4");
        QCOMPARE(r2.log, QStringList({"A/B/C=4"}));
        QCOMPARE(r3.log, QStringList());
        // A has no reader any more and X does not exist, so the message is parked until the path
        // is there.
        other.dispatch("A/X", "parked");
        QCOMPARE(other.parkedCount(), 1);
        other.subscribe("A/X", &r1);
        other.processExtraData();
        QCOMPARE(r1.log.last(), QStringLiteral("A/X=parked"));

        // Unsubscribing removes the reader but leaves the level in the tree. That makes the
        // difference for the next message: it is parked only if a level is missing.
        other.unsubscribe("A/B");
        other.unsubscribe("A/B/C");
        other.unsubscribe("Z/Y"); // not in the tree
        other.dispatch("A/B/C", "5"); // every level exists, nobody reads: dropped
        QCOMPARE(other.parkedCount(), 0);
        QCOMPARE(r2.log.size(), 1);
        QCOMPARE(r3.log.size(), 0);

        // Empty levels and wildcard characters are ordinary names.
        other.subscribe("/x//+", &r3);
        other.dispatch("/x//+", "6");
        other.dispatch("/x/y/+", "7");
        QCOMPARE(r3.log.last(), QStringLiteral("/x//+=6"));
        QCOMPARE(other.parkedCount(), 1);
    }

    // A quiet manager does not wake: its retry runs after a registration
    // that may take what is parked, or to report a drop.
    void retriesArmedOnlyWhenUseful()
    {
        MessageCapture capture;
        VariableManager manager;
        QVERIFY(!manager.flushArmed());
        manager.receiveSynItem(syn(5, 1010101, "T", 1));
        // Parking alone does not start the timer, since without a new reader a retry could achieve
        // nothing.
        QVERIFY(!manager.flushArmed());
        Reader reader;
        manager.insertReader(unitKey, &reader);
        QVERIFY(manager.flushArmed());
        QTRY_COMPARE_WITH_TIMEOUT(reader.log, QStringList({"syn 1"}), 5000);
        QVERIFY(!manager.flushArmed());
        manager.setParkingLimits(1, 1);
        manager.receiveSynItem(syn(6, 1010101, "T", 2));
        QVERIFY(!manager.flushArmed());
        // With room for one item, number 3 pushes out number 2. No reader has come, but the drop
        // must be reported, so the timer is started for that and stops afterwards although item 3
        // is still waiting.
        manager.receiveSynItem(syn(7, 1010101, "T", 3));
        QVERIFY(manager.flushArmed());
        QTRY_VERIFY_WITH_TIMEOUT(capture.contains(QtWarningMsg, QStringLiteral("parked items dropped: 1 (at most 1 per key, 1 in all)")), 5000);
        QVERIFY(!manager.flushArmed());

        TopicManager topics;
        QVERIFY(!topics.retryArmed());
        topics.dispatch("X/Y", "1");
        QVERIFY(!topics.retryArmed());
        TopicReader topicReader;
        topics.subscribe("X/Y", &topicReader);
        QVERIFY(topics.retryArmed());
        QTRY_COMPARE_WITH_TIMEOUT(topicReader.log, QStringList({"X/Y=1"}), 5000);
        QVERIFY(!topics.retryArmed());
    }

    void parkedTopics()
    {
        TopicManager manager;
        TopicReader reader;
        manager.subscribe("Q/R", &reader);
        {
            QMutexLocker lock(manager.mutex());
            manager.dispatch("X/Y", "1");
            manager.dispatch("Project/12/Local", "2"); // parked: Project is missing
            // Q exists thanks to Q/R, but a single missing level is enough to park the message.
            manager.dispatch("Q/S", "3");
        }
        QCOMPARE(manager.parkedCount(), 3);
        {
            QMutexLocker lock(manager.mutex());
            manager.subscribe("X/Y", &reader);
            // Creates Project/12/Local on the way to the deeper topic, without a reader on any of
            // these three levels.
            manager.subscribe("Project/12/Local/Preset/ButtonPreset", &reader);
        }
        QTRY_COMPARE_WITH_TIMEOUT(reader.log, QStringList({"X/Y=1"}), 5000);
        // Its path now exists without a reader: dropped, not retried forever.
        QCOMPARE(manager.parkedCount(), 1);
        // Q/S is the one message left, as its last level was still missing during the timed retry;
        // this subscription adds it.
        manager.subscribe("Q/S", &reader);
        manager.processExtraData();
        QCOMPARE(reader.log, QStringList({"X/Y=1", "Q/S=3"}));
        QCOMPARE(manager.parkedCount(), 0);
    }

    void topicBounds()
    {
        MessageCapture capture;
        TopicManager manager;
        manager.setParkingLimits(2, 3);
        for (int n = 0; n < 4; ++n)
            manager.dispatch("A/B", QByteArray::number(n));
        manager.dispatch("C", "x");
        manager.dispatch("D", "y");
        // A/B keeps 2 and 3 of its four messages, and C fills the total of 3. D pushes out the
        // oldest, which is A/B=2, so three messages are dropped altogether.
        QCOMPARE(manager.parkedCount(), 3);
        TopicReader reader;
        // The reader sits one level above the parked topic and still receives it, since the retry
        // walks the tree like a live message.
        manager.subscribe("A", &reader);
        manager.subscribe("C", &reader);
        manager.subscribe("D", &reader);
        manager.processExtraData();
        QCOMPARE(reader.log, QStringList({"A/B=3", "C=x", "D=y"}));
        QVERIFY(capture.contains(QtWarningMsg,
                                 QStringLiteral("parked topic messages dropped: 3 (at most 2 per topic, 3 in all)")));
    }

    void projectId()
    {
        TopicManager manager;
        // -1 stands for "no project yet". Setting the same id twice leaves it as it is.
        QCOMPARE(manager.projectId(), -1);
        manager.setProjectId(5);
        manager.setProjectId(5);
        QCOMPARE(manager.projectId(), 5);
    }

    void classTopic_data()
    {
        using C = Quor::Ferlo::Zenkot::ClassId;
        QTest::addColumn<QVector<int>>("path");
        QTest::addColumn<int>("classId");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<QString>("topic");
        // The numbers in path are put between the names of the levels, in order. For this class
        // the tolvex flag changes nothing.
        QTest::newRow("enginery function") << QVector<int>{42} << int(C::SwitchingLight_On) << false
                                           << "/Equipment/SwitchingLight/42/On";
        QTest::newRow("enginery function tolvex") << QVector<int>{42} << int(C::SwitchingLight_On) << true
                                                  << "/Equipment/SwitchingLight/42/On";
        QTest::newRow("subginery") << QVector<int>{7} << int(C::Lighting) << false << "/Equipment/Lighting/7";
        // With tolvex the number moves in front: /Equipment/Lighting/7 becomes
        // /Location/7/Lighting.
        QTest::newRow("subginery tolvex") << QVector<int>{7} << int(C::Lighting) << true << "/Location/7/Lighting";
        QTest::newRow("subginery function tolvex") << QVector<int>{7} << int(C::Lighting_On) << true
                                                   << "/Location/7/Lighting/On";
        QTest::newRow("history") << QVector<int>{} << int(C::History_Current) << false << "/History/Current";
        // A history topic has no place for numbers, so the path is ignored here instead of being
        // refused.
        QTest::newRow("history tolvex") << QVector<int>{1, 2} << int(C::History_Current) << true << "/History/Current";
        QTest::newRow("hardware") << QVector<int>{1, 2, 3} << int(C::VantoroDimmer_On) << false
                                  << "/Hardware/AppServer/1/Vantoro/2/VantoroDimmer/3/On";
        // The AppServer level is left out, but its number must still be in the path: 1 is skipped,
        // and 2 and 3 go to the remaining levels.
        QTest::newRow("hardware tolvex") << QVector<int>{1, 2, 3} << int(C::VantoroDimmer_On) << true
                                         << "/Hardware/Vantoro/2/VantoroDimmer/3/On";
        QTest::newRow("bus function") << QVector<int>{1, 4} << int(C::Dali_Bus) << false
                                      << "/Hardware/AppServer/1/Dali/4/Bus";
        // From here on the result is an empty topic: a class that is not known, a missing index,
        // or four numbers where the hardware topic has room for three.
        QTest::newRow("no chain") << QVector<int>{1} << 99000001 << false << QString();
        QTest::newRow("no key") << QVector<int>{1} << 1010199 << false << QString();
        QTest::newRow("equipment without index") << QVector<int>{} << int(C::SwitchingLight_On) << false << QString();
        QTest::newRow("hardware path too long") << QVector<int>{1, 2, 3, 4} << int(C::VantoroDimmer_On) << false
                                                << QString();
    }
    void classTopic()
    {
        QFETCH(QVector<int>, path);
        QFETCH(int, classId);
        QFETCH(bool, tolvex);
        QFETCH(QString, topic);
        QCOMPARE(MQTTManager::classTopic(path, classId, tolvex), topic);
    }

    void remoteRequestsWithoutDeviceWriteNothing()
    {
        MessageCapture capture;
        PacketIO detached; // no device
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        PacketIO attached;
        attached.setDevice(&buffer);

        MQTTManager none(nullptr);
        MQTTManager withoutDevice(&detached);
        // A null PacketIO and one without a device have to behave the same: the request is given
        // up before anything is logged or written.
        for (MQTTManager *manager : {&none, &withoutDevice}) {
            manager->subscribeRemote({QStringLiteral("A")});
            manager->unsubscribeRemote({QStringLiteral("A")});
        }
        QCOMPARE(capture.count(QtInfoMsg), 0); // not even a packet log line

        // The same requests with a device are written and logged.
        MQTTManager withDevice(&attached);
        withDevice.subscribeRemote({QStringLiteral("A")});
        // One topic makes a header, a 4-byte count, a 4-byte length and the single character A: 16
        // + 4 + 4 + 1 = 25 bytes.
        QCOMPARE(buffer.data().size(), PacketHeader::size + 4 + 4 + 1);
        // Shows that these requests do log when a device is there, so the zero count above is not
        // just a capture that misses them.
        QVERIFY(capture.count(QtInfoMsg) > 0);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestSynchronizerRouting)
#include "tst_routing.moc"
