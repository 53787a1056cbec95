import QtQuick

Sprites { count: 50000 }
