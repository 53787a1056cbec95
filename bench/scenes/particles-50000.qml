import QtQuick

Particles { count: 50000 }
