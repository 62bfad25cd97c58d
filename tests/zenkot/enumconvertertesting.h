#pragma once

// A data-driven check of a table of enumeration converters: each row names
// the enumeration, gives the JSON value as text, the value expected back and
// the reports the read must log.

#include "payloadtesting.h"

#include <QHash>

namespace PayloadTesting {

using Converters = QHash<QString, std::function<int(const QJsonValue &)>>;

inline void addConverterColumns()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("reports");
}

// Runs the current row against converters; a row naming no converter fails.
inline void checkConverterRow(const Converters &converters)
{
    QFETCH(QString, type);
    QFETCH(QString, json);
    QFETCH(int, expected);
    QFETCH(QStringList, reports);
    QVERIFY2(converters.contains(type), qPrintable(type));
    TestSupport::MessageCapture capture;
    QCOMPARE(converters.value(type)(parseValue(json)), expected);
    QCOMPARE(capturedReports(capture), expectedReports(reports));
}

} // namespace PayloadTesting
