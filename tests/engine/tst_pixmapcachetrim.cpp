// Qt's image cache is one for the process, and so is its trim: with two
// windows drawing one frame after another, the images no item shows are
// let go once per beat, on the beat, not once per window.
#include "engine/pixmapcachetrim.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using Quor::Ferlo::Engine::PixmapCacheTrim;

class TestPixmapCacheTrim : public QObject
{
    Q_OBJECT

private slots:
    void oneTrimPerBeatWithTwoWindows()
    {
        // Beats of whole seconds, as the program's are.
        constexpr int period = 1000;
        PixmapCacheTrim *trim = PixmapCacheTrim::instance();
        QVERIFY(trim);
        trim->setPeriod(period);
        QElapsedTimer clock;
        clock.start();
        const qint64 reference = clock.msecsSinceReference();
        QVector<qint64> trims;
        connect(trim, &PixmapCacheTrim::trimmed, this, [&] { trims << reference + clock.elapsed(); });

        QQuickWindow first;
        QQuickWindow second;
        for (QQuickWindow *window : {&first, &second}) {
            window->resize(64, 64);
            PixmapCacheTrim::watch(window);
            window->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QTimer frames;
        connect(&frames, &QTimer::timeout, this, [&] {
            first.update();
            second.update();
        });
        frames.start(50);
        QTRY_VERIFY_WITH_TIMEOUT(trims.size() >= 4, 3 * 5 * period);
        frames.stop();
        for (int i = 0; i < trims.size(); ++i) {
            const qint64 offBeat = trims[i] % period;
            QVERIFY2(std::min(offBeat, period - offBeat) < period / 4, qPrintable(QString::number(offBeat)));
            if (i > 0)
                QVERIFY2(trims[i] - trims[i - 1] > period / 2,
                         qPrintable(QStringLiteral("trims %1 ms apart").arg(trims[i] - trims[i - 1])));
        }
        trim->setPeriod(PixmapCacheTrim::defaultPeriodMs);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestPixmapCacheTrim)
#include "tst_pixmapcachetrim.moc"
