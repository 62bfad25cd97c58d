import QtQuick 2.15

// A centred bar that ends its own life once it has closed.
CenteredModalBar {
    onClosed: destroyBar()
}
