/*
 * Tests the checksum, logging, base64 and network error helpers, the beat timing and the monotonic
 * clock. Qt Test pairs a slot such as crc32() with crc32_data(): the second fills a table, and the
 * first runs once per row and fetches the columns by name and type. The tests without a table work
 * on live timers, a real event loop or worker threads. The slots bear the names of the functions
 * they test, so the calls need the Quor::Ferlo:: prefix; without it the name lookup would stop at
 * the slot.
 */
#include "app/beat.h"
#include "app/monotonicclock.h"
#include "app/utilities.h"

#include <QAbstractEventDispatcher>
#include <QtConcurrent>
#include <QtTest>

using namespace Quor::Ferlo;

// Qt Test runs the private slots in the order of their declaration on one object of this class, so
// a slot must not leave state behind, such as a registered clock or a live connection.
class TestUtilities : public QObject
{
    Q_OBJECT

private slots:
    // 0xCBF43926 is the well-known CRC-32 check value of the nine digits. The length is a column
    // of its own, because the function trusts the count it is given and not a terminator.
    void crc32_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("length");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("check value") << QByteArray("123456789") << 9 << 0xCBF43926u;
        QTest::newRow("empty") << QByteArray() << 0 << 0u;
        // The length is signed. A negative one must count as no data and give the 0 of the empty
        // input, not turn into a huge unsigned count.
        QTest::newRow("negative length reads nothing") << QByteArray("abc") << -5 << 0u;
        // A zero byte is data: the result differs from the 0 of an empty input.
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << 1 << 0xD202EF8Du;
        QTest::newRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog") << 43 << 0x414FA339u;
        // Three of the nine bytes are summed, so the result is that of "123".
        QTest::newRow("prefix only") << QByteArray("123456789") << 3 << 0x884863D2u;
    }
    void crc32()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, length);
        QFETCH(quint32, expected);
        QCOMPARE(Quor::Ferlo::crc32(input.constData(), length), expected);
    }

    // The result is 2 to the power n up to n = 31, and larger exponents stay at the top bit. A
    // plain 32-bit shift by 32 or more is undefined in C++, so this limit is part of the contract.
    void pow2Round_data()
    {
        QTest::addColumn<uint>("n");
        QTest::addColumn<quint32>("bits");
        QTest::newRow("0") << 0u << 1u;
        QTest::newRow("1") << 1u << 2u;
        QTest::newRow("16") << 16u << 65536u;
        QTest::newRow("30") << 30u << 1073741824u;
        QTest::newRow("31") << 31u << 0x80000000u;
        QTest::newRow("32") << 32u << 0x80000000u;
        QTest::newRow("1000") << 1000u << 0x80000000u;
        QTest::newRow("max") << 0xFFFFFFFFu << 0x80000000u;
    }
    void pow2Round()
    {
        QFETCH(uint, n);
        QFETCH(quint32, bits);
        // The cast compares the bits as unsigned, so the value with bit 31 set matches whether the
        // result type is signed or not.
        QCOMPARE(quint32(Quor::Ferlo::pow2Round(n)), bits);
    }

    // A refused input as one log line shows it: cut to its start, every
    // control, non-ASCII character and backslash escaped, "..." when it goes on.
    void loggedExcerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "12345" << 24 << "12345";
        // Text as long as the cut gets no "...", since nothing is left out.
        QTest::newRow("exactly the cut") << "abc" << 3 << "abc";
        QTest::newRow("cut") << "abcdef" << 3 << "abc...";
        QTest::newRow("empty") << "" << 24 << "";
        QTest::newRow("controls and backslash") << "a\nb\\c\x1b[2J\r" << 24 << "a\\u000ab\\u005cc\\u001b[2J\\u000d";
        // The cut counts characters of the source and not of the output: four characters go in and
        // nine come out, as the line break turns into six.
        QTest::newRow("control at the cut") << "abc\n" << 4 << "abc\\u000a";
        QTest::newRow("control past the cut") << "abc\n" << 3 << "abc...";
        // fromUtf8() makes three characters of these six bytes, and one escape per character is
        // expected. DEL (0x7f) is ASCII but is escaped as a control.
        QTest::newRow("non-ASCII") << QString::fromUtf8("\xc3\xa9\xe2\x82\xac\x7f") << 24 << "\\u00e9\\u20ac\\u007f";
    }
    void loggedExcerpt()
    {
        QFETCH(QString, text);
        QFETCH(int, shown);
        QFETCH(QString, expected);
        QCOMPARE(Quor::Ferlo::loggedExcerpt(text, shown), expected);
    }

    // The byte variant writes two hex digits per byte and a backslash as \x5c. The length column
    // is the size of the whole input when the bytes hold just its start; -1 stands for not given.
    void loggedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("shown");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QByteArray("key") << 64 << qint64(-1) << "key";
        // The explicit size 4 is needed: without it the array would end at the leading zero byte
        // and be empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\\\n", 4) << 64 << qint64(-1) << "\\x00\\xff\\x5c\\x0a";
        QTest::newRow("UTF-8 as its bytes") << QByteArray("\xc3\xa9") << 64 << qint64(-1) << "\\xc3\\xa9";
        QTest::newRow("cut") << QByteArray("abcdef") << 2 << qint64(-1) << "ab...";
        // Three bytes fit well into the 64 shown, yet "..." follows because the stated length of
        // 20971520 is larger than what is at hand.
        QTest::newRow("start of a longer input") << QByteArray("abc") << 64 << qint64(20971520) << "abc...";
        QTest::newRow("the whole input") << QByteArray("abc") << 64 << qint64(3) << "abc";
    }
    void loggedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, shown);
        QFETCH(qint64, length);
        QFETCH(QString, expected);
        // The QByteArray argument selects the overload for bytes; the QString one is covered by
        // loggedExcerpt().
        QCOMPARE(Quor::Ferlo::loggedExcerpt(bytes, shown, length), expected);
    }

    // Inputs of one, two and three bytes cover the padding cases: two "=", one "=" and none.
    void base64Encode_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("a") << QByteArray("a") << QByteArray("YQ==");
        QTest::newRow("ab") << QByteArray("ab") << QByteArray("YWI=");
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("YWJj");
        // These bytes bring out "/" and "+", the two characters in which the standard alphabet
        // differs from the URL one.
        QTest::newRow("binary") << QByteArray::fromHex("00fffe10") << QByteArray("AP/+EA==");
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        // 256 bytes give 344 characters, far more than a MIME line holds, so a line break put in
        // by the encoder would show up against toBase64().
        QTest::newRow("every byte, no line breaks") << all << all.toBase64();
    }
    void base64Encode()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, encoded);
        const std::string text = Quor::Ferlo::base64Encode(reinterpret_cast<const unsigned char *>(input.constData()), uint(input.size()));
        QCOMPARE(QByteArray::fromStdString(text), encoded);
        // And back.
        std::string copy = text;
        // std::string and fromStdString() carry a size, so the zero bytes of the "binary" row
        // survive the way back.
        QCOMPARE(QByteArray::fromStdString(Quor::Ferlo::base64Decode(copy)), input);
    }

    // The decoder stops at the first character outside the alphabet, padding and blanks included,
    // and returns the bytes complete by then. Characters carry 6 bits: two left over give one
    // byte, three give two, and a single one gives none.
    void base64Decode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("padded") << QByteArray("YWI=") << QByteArray("ab");
        QTest::newRow("unpadded") << QByteArray("YWI") << QByteArray("ab");
        QTest::newRow("two chars") << QByteArray("YQ") << QByteArray("a");
        QTest::newRow("blank ends the data") << QByteArray("YWJj YWJj") << QByteArray("abc");
        QTest::newRow("line break ends the data") << QByteArray("YWJj\nYWJj") << QByteArray("abc");
        QTest::newRow("single char") << QByteArray("Y") << QByteArray();
        QTest::newRow("leading =") << QByteArray("=YWJj") << QByteArray();
        QTest::newRow("= in the middle stops") << QByteArray("YQ==YWJj") << QByteArray("a");
        QTest::newRow("non-ascii stops") << QByteArray("YWJj\xc3\xa9YWJj") << QByteArray("abc");
        // The first four characters give "abc"; the fifth holds 6 bits, too few for a byte, and is
        // dropped.
        QTest::newRow("five chars") << QByteArray("YWJjY") << QByteArray("abc");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void base64Decode()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, decoded);
        std::string input = text.toStdString();
        QCOMPARE(QByteArray::fromStdString(Quor::Ferlo::base64Decode(input)), decoded);
    }

    void networkErrorName_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "NoError";
        QTest::newRow("1") << 1 << "ConnectionRefusedError";
        QTest::newRow("203") << 203 << "ContentNotFoundError";
        // A number without an enumerator must give a null string, not an empty one.
        QTest::newRow("not an enumerator") << 12345 << QString();
    }
    void networkErrorName()
    {
        QFETCH(int, error);
        QFETCH(QString, name);
        const QString result = Quor::Ferlo::networkErrorName(QNetworkReply::NetworkError(error));
        QCOMPARE(result, name);
        // QString compares null and empty as equal, so the line above can't tell them apart; this
        // one can.
        QCOMPARE(result.isNull(), name.isNull());
    }

    // Beats are the multiples of the period. The expected target is the beat nearest to now plus
    // one period: 60010 rounds to 60000, the target is 90000 and the wait 29990.
    void msToBeat_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<qint64>("wait");
        // On the beat: a whole period.
        QTest::newRow("on the beat") << qint64(60000) << qint64(30000) << qint64(30000);
        // Just after or before a beat: the next beat but one is nearer than
        // a period and a half, the next one further than half a period.
        QTest::newRow("just after") << qint64(60010) << qint64(30000) << qint64(29990);
        QTest::newRow("just before") << qint64(59990) << qint64(30000) << qint64(30010);
        // Half-way between beats: the later one, a period and a half at most;
        // just before it the earlier one, half a period at least.
        QTest::newRow("half-way") << qint64(75000) << qint64(30000) << qint64(45000);
        // 74999 still rounds down to 60000, so the target is 90000; one millisecond later it is
        // 120000.
        QTest::newRow("before half-way") << qint64(74999) << qint64(30000) << qint64(15001);
        // 12345 rounds to 10000, the target is 20000 and the wait 7655.
        QTest::newRow("short period") << qint64(12345) << qint64(10000) << qint64(7655);
        // A period of zero has no beats to round to; the expected wait is 0.
        QTest::newRow("no period") << qint64(12345) << qint64(0) << qint64(0);
    }
    void msToBeat()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, period);
        QFETCH(qint64, wait);
        QCOMPARE(Quor::Ferlo::msToBeat(now, period), wait);
    }

    void beatsShareOneWakeUp()
    {
        // A job that ran on a beat and one armed a little later run the next
        // time in one pass of the loop.
        int passes = 0;
        // The dispatcher emits aboutToBlock before it waits for events, so timers served after the
        // same wake-up see the same count.
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [&passes]() { ++passes; });
        // A very coarse timer is accurate to a full second, so the period is a whole number of
        // seconds.
        const int period = 3000;
        QTimer first;
        QTimer second;
        for (QTimer *timer : {&first, &second}) {
            timer->setSingleShot(true);
            timer->setTimerType(Qt::VeryCoarseTimer);
        }
        QVector<int> firstPasses;
        int secondPass = -1;
        connect(&first, &QTimer::timeout, this, [&]() { firstPasses << passes; });
        connect(&second, &QTimer::timeout, this, [&]() { secondPass = passes; });
        first.start(Quor::Ferlo::msToBeat(period));
        // One wait lasts at most a period and a half, 4500 ms; the limit of 18000 ms leaves room
        // for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!firstPasses.isEmpty(), 3 * 2 * period);
        // The first run just brought the timer onto a beat. Armed again there, it waits for the
        // next one.
        first.start(Quor::Ferlo::msToBeat(period));
        QTest::qWait(300);
        // 300 ms after the beat is less than half a period, so now rounds back to that beat and
        // the target is the one the first timer waits for.
        second.start(Quor::Ferlo::msToBeat(period));
        QTRY_VERIFY_WITH_TIMEOUT(firstPasses.size() == 2 && secondPass >= 0, 3 * 2 * period);
        QCOMPARE(secondPass, firstPasses.last());
        // The lambda holds a reference to the local passes, while the dispatcher and this outlive
        // the slot; left connected, it would write to a dead variable.
        disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
    }

    void clockMovesWithElapsedTime()
    {
        MonotonicClock clock;
        const QDateTime start = clock.startTime();
        QVERIFY(start.isValid());
        QVERIFY(qAbs(start.msecsTo(QDateTime::currentDateTime())) < 1000);
        QTest::qWait(30);
        const qint64 ahead = start.msecsTo(clock.now());
        // The clock must have moved on by at least the 30 ms waited, while startTime() stays as it
        // was.
        QVERIFY2(ahead >= 30, qPrintable(QString::number(ahead)));
        QCOMPARE(clock.startTime(), start);
        QTest::qWait(5);
        // rebase() moves the start to the present and begins the elapsed part anew, so now() is
        // close to the start again.
        clock.rebase();
        QVERIFY(clock.startTime() > start);
        QVERIFY(clock.startTime().msecsTo(clock.now()) < 30);
    }

    void clockInstance()
    {
        QCOMPARE(MonotonicClock::instance(), nullptr);
        MonotonicClock clock;
        MonotonicClock::setInstance(&clock);
        QCOMPARE(MonotonicClock::instance(), &clock);
        // Cleared while the clock still exists, so that no later slot finds a pointer to this
        // local object.
        MonotonicClock::setInstance(nullptr);
    }

    void clockRebaseWhileReading()
    {
        // Readers on worker threads while the owner re-bases: every reading is a
        // whole start/elapsed pair, so time never runs far ahead or before start.
        MonotonicClock clock;
        std::atomic<bool> stop{false};
        std::atomic<int> bad{0};
        // The readers just count bad readings. QCOMPARE returns from the function around it, which
        // here would be the lambda and not the test.
        auto reader = [&] {
            while (!stop) {
                const QDateTime now = clock.now();
                const QDateTime wall = QDateTime::currentDateTime();
                // Two seconds allow for a thread being held up between reading the clock and the
                // wall time.
                if (!now.isValid() || qAbs(now.msecsTo(wall)) > 2000)
                    ++bad;
            }
        };
        QFuture<void> a = QtConcurrent::run(reader);
        QFuture<void> b = QtConcurrent::run(reader);
        for (int i = 0; i < 2000; ++i)
            clock.rebase();
        // Must come before the waits: the readers loop until they see it. Both must have ended
        // before the slot returns, as they use its locals by reference.
        stop = true;
        a.waitForFinished();
        b.waitForFinished();
        QCOMPARE(bad.load(), 0);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
