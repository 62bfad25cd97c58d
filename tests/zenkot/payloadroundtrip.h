#pragma once

// The round trip every payload test makes: read, reports, write, clone.

#include "payloadtesting.h"
#include "zenkot/syndatabase.h"

#include <memory>

namespace PayloadTesting {

// Reads input into the payload (taking ownership), checks the reports and the
// written JSON, then that a clone is a distinct payload, count 0, writing the
// same JSON. Callers test QTest::currentTestFailed() afterwards.
inline void checkPayloadRoundTrip(Quor::Ferlo::Zenkot::SynDataBase *created, const QString &input,
                                  const QString &output, const QStringList &reports)
{
    using Quor::Ferlo::QClonable;
    using Quor::Ferlo::Zenkot::SynDataBase;
    QSharedDataPointer<SynDataBase> payload(created);
    TestSupport::MessageCapture capture;
    payload->fill(parse(input));
    QCOMPARE(capturedReports(capture), expectedReports(reports));
    QCOMPARE(compact(payload.constData()->save()), output);

    std::unique_ptr<QClonable> copy(payload.constData()->clone());
    auto *typed = dynamic_cast<SynDataBase *>(copy.get());
    QVERIFY(typed);
    QVERIFY(typed != payload.constData());
    QCOMPARE(copy->ref.loadRelaxed(), 0);
    QCOMPARE(compact(typed->save()), output);
}

} // namespace PayloadTesting
