#include "zenkot/classid.h"
#include "zenkot/classidtests.h"

#include <QtTest>

using namespace Quor::Ferlo::Zenkot;

// The hand-copied class values of the table against the structure
// R*1000000 + G*10000 + K*100 + F: a mistyped class value breaks a link here.
class TestClassIdTable : public QObject
{
    Q_OBJECT

private slots:
    void classValuesFollowTheStructure()
    {
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        int classes = 0;
        for (int i = 0; i < meta.keyCount(); ++i) {
            const QByteArray key = meta.key(i);
            const qint32 value = meta.value(i);
            QVERIFY2(value >= 0 && value < 100000000, key.constData());
            if (key.contains('_')) {
                // A function hangs below the class whose key it starts with.
                const QByteArray owner = key.left(key.indexOf('_'));
                bool ok = false;
                const int ownerValue = meta.keyToValue(owner.constData(), &ok);
                QVERIFY2(ok, key.constData());
                QVERIFY2(value % 100 != 0 && value - value % 100 == ownerValue, key.constData());
                continue;
            }
            ++classes;
            QVERIFY2(value % 100 == 0, key.constData());
            const int kind = (value % 10000) / 100;
            const int group = (value % 1000000) / 10000;
            const qint32 root = value - value % 1000000;
            if (kind != 0)
                QVERIFY2(hasClassKey(value - kind * 100), key.constData());
            else if (group != 0)
                QVERIFY2(hasClassKey(root), key.constData());
        }
        QCOMPARE(classes, 123); // class lines of the listing; the other 745 keys are functions
    }

    // Every kind and function of the equipment and the buses sits in a chain.
    void everyChainBuilds()
    {
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        for (int i = 0; i < meta.keyCount(); ++i) {
            const qint32 value = meta.value(i);
            const int root = (value % 100000000) / 1000000;
            if (root != 1 && root != 3 && root != 31 && root != 32)
                continue;
            QVector<qint32> zenkot;
            QVector<qint32> tolvex;
            QVERIFY2(classChain(value, zenkot, false), meta.key(i));
            QVERIFY2(classChain(value, tolvex, true), meta.key(i));
        }
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestClassIdTable)
#include "tst_classidtable.moc"
