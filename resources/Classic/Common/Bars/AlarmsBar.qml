import QtQuick 2.15
import Ferlo 1.0

// The alarms of the live equipment (the alarms alert controller's bar).
AlertsBar {
    objectName: "AlarmsBar"
    caption: Shell.text("barAlarmsTitle")
    accent: "#FF5A5A"
    hidden: typeof ClientSettings !== "undefined" && ClientSettings ? ClientSettings.alarmsHideBar : false
}
