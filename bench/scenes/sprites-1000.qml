import QtQuick

Sprites { count: 1000 }
