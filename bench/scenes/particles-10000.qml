import QtQuick

Particles { count: 10000 }
