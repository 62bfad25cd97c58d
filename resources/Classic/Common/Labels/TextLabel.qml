import QtQuick 2.15

// A value line in bold and an optional smaller line below it. Both show
// styled text: the label controls escape outside text.
Label {
    id: label

    property real fontSize: typeof ui !== "undefined" && ui ? ui.fsn : 20
    property alias value: first.text
    property alias optional: second.text
    property alias textColor: first.color
    property alias optionalColor: second.color

    contentItem: Column {
        Text {
            id: first
            objectName: "value"
            font.bold: true
            font.pixelSize: label.fontSize
            color: label.mainColour
            textFormat: Text.StyledText
        }
        Text {
            id: second
            objectName: "optional"
            font.pixelSize: label.fontSize * 0.75
            color: first.color
            textFormat: Text.StyledText
            visible: text !== ""
        }
    }
}
