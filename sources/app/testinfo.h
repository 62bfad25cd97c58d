/*
 * Value types that carry the last test of an emergency light to QML and through QVariant. The
 * properties have no setters, so an object changes only by assignment of a whole new one, and the
 * equality operators let a holder tell whether the content differs.
 */
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>

// Outcome of an emergency light's function or duration test; every state has
// a twin that also timed out.
class QTestResult
{
    Q_GADGET

public:
    enum Enum : int {
        // Values come in pairs: an even outcome and, one higher, the same outcome with a timeout,
        // as Pending 4 and PendingAndTimeOut 5. Unknown stands alone.
        Failed = 0,
        FailedAndTimeOut = 1,
        Interrupted = 2,
        InterruptedAndTimeOut = 3,
        Pending = 4,
        PendingAndTimeOut = 5,
        InProgress = 6,
        InProgressAndTimeOut = 7,
        Passed = 8,
        PassedAndTimeOut = 9,
        Unknown = 10,
    };
    Q_ENUM(Enum)
};

// The last function or duration test of an emergency light.
class QTestInfo
{
    Q_GADGET
    Q_PROPERTY(QDateTime timestamp READ timestamp)
    Q_PROPERTY(int duration READ duration)
    Q_PROPERTY(int ratedDuration READ ratedDuration)
    Q_PROPERTY(QTestResult::Enum result READ result)

public:
    // A default object reads as no known test: null timestamp, both durations -1 and result
    // Unknown.
    QTestInfo() = default;
    QTestInfo(const QDateTime &timestamp, int duration, int ratedDuration, QTestResult::Enum result)
        : m_timestamp(timestamp), m_duration(duration), m_ratedDuration(ratedDuration), m_result(result)
    {
    }

    QDateTime timestamp() const { return m_timestamp; }
    // Seconds; negative when unknown.
    int duration() const { return m_duration; }
    int ratedDuration() const { return m_ratedDuration; }
    QTestResult::Enum result() const { return QTestResult::Enum(m_result); }

    friend bool operator==(const QTestInfo &a, const QTestInfo &b)
    {
        return a.m_timestamp == b.m_timestamp && a.m_duration == b.m_duration
            && a.m_ratedDuration == b.m_ratedDuration && a.m_result == b.m_result;
    }
    friend bool operator!=(const QTestInfo &a, const QTestInfo &b) { return !(a == b); }

private:
    QDateTime m_timestamp;
    int m_duration = -1;
    int m_ratedDuration = -1;
    int m_result = QTestResult::Unknown;
};

Q_DECLARE_METATYPE(QTestInfo)
