import QtQuick 2.15

// Base of the project-source pages: the source keeper ("Global").
Item {
    id: page
    implicitWidth: 640
    implicitHeight: 480

    property var global: typeof Global !== "undefined" ? Global : null
}
