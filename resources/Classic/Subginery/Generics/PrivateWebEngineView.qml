import QtQuick 2.15
import Ferlo.Web 1.0

// The web view of a page whose address carries a secret (the installation's
// web interface, handed its token): a profile of its own that keeps nothing
// on disk, goes with the view, and tells other origins no more than the
// page's origin as the referrer.
DBWebEngineView {
    profile: PrivateWebProfile {}
}
