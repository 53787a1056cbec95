import QtQuick

Sprites { count: 50000; picture: "dot-2x2.png" }
