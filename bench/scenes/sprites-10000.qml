import QtQuick

Sprites { count: 10000 }
