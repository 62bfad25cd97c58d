import QtQml 2.15
import Ferlo 1.0

// The texts of an emergency unit's readings, shared by its own bar and the
// group's table: charge, mode and the record of a test.
QtObject {
    // Charge in hundredths of a percent; above (65535) the unit does not know.
    readonly property int fullCharge: 10000

    readonly property var modeKeys: ({
        [EmergencyMode.Rest]: "barEmergencyModeRest", [EmergencyMode.Normal]: "barEmergencyModeNormal",
        [EmergencyMode.Inhibit]: "barEmergencyModeInhibit",
        [EmergencyMode.HardwiredInhibit]: "barEmergencyModeHardwiredInhibit",
        [EmergencyMode.Emergency]: "barEmergencyModeEmergency",
        [EmergencyMode.ExtendedEmergency]: "barEmergencyModeExtendedEmergency",
        [EmergencyMode.FunctionTest]: "barEmergencyModeFunctionTest",
        [EmergencyMode.DurationTest]: "barEmergencyModeDurationTest"
    })
    // Each result has a twin that also timed out.
    readonly property var resultKeys: ({
        [QTestResult.Failed]: "barEmergencyResultFailed", [QTestResult.FailedAndTimeOut]: "barEmergencyResultFailed",
        [QTestResult.Interrupted]: "barEmergencyResultInterrupted",
        [QTestResult.InterruptedAndTimeOut]: "barEmergencyResultInterrupted",
        [QTestResult.Pending]: "barEmergencyResultPending", [QTestResult.PendingAndTimeOut]: "barEmergencyResultPending",
        [QTestResult.InProgress]: "barEmergencyResultInProgress",
        [QTestResult.InProgressAndTimeOut]: "barEmergencyResultInProgress",
        [QTestResult.Passed]: "barEmergencyResultPassed", [QTestResult.PassedAndTimeOut]: "barEmergencyResultPassed"
    })
    readonly property var timedOut: [QTestResult.FailedAndTimeOut, QTestResult.InterruptedAndTimeOut,
        QTestResult.PendingAndTimeOut, QTestResult.InProgressAndTimeOut, QTestResult.PassedAndTimeOut]

    function charge(raw) {
        const value = Number(raw)
        if (!isFinite(value) || value < 0 || value > fullCharge)
            return "—"
        return Math.round(value * 100 / fullCharge) + " %"
    }
    function mode(raw) {
        const key = modeKeys[Number(raw)]
        return Shell.text(key !== undefined ? key : "barEmergencyModeUnknown")
    }
    // Two lines: the result (with the test's length where the unit tells
    // it) and when the test ran; a unit never tested says so.
    function record(info) {
        if (!info || !info.timestamp || isNaN(info.timestamp.getTime()))
            return Shell.text("barEmergencyTestNever", "not run")
        const key = resultKeys[info.result]
        var result = Shell.text(key !== undefined ? key : "barEmergencyResultUnknown")
        if (timedOut.indexOf(info.result) >= 0)
            result = Shell.text("barEmergencyResultTimedOut", "%1").arg(result)
        if (info.duration >= 0)
            result += ", " + info.duration + " s"
        return result + "\n" + info.timestamp.toLocaleString(Qt.locale(), Locale.ShortFormat)
    }
}
