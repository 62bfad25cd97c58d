import QtQuick 2.15

// A tree node that is no entity (the sections and the groups): an empty
// information tab.
EntityPage {
    objectName: "unknownEntity"
}
