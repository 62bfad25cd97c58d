import QtQuick 2.15
import Ferlo 1.0

// The events of the live equipment (the events alert controller's bar).
AlertsBar {
    objectName: "EventsBar"
    caption: Shell.text("barEventsTitle")
    accent: "#FF7300"
    hidden: typeof ClientSettings !== "undefined" && ClientSettings ? ClientSettings.eventsHideBar : false
}
