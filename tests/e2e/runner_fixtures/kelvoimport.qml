import QtQuick
import Kelvo 1.0

// The module resolves, and the application's singletons are there for the document.
Rectangle {
    color: typeof fileUtils === "object" && typeof system === "object" && typeof translation === "object"
           && typeof KelvoApplication === "object" ? "#00ff00" : "#ff0000"
}
