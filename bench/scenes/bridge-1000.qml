import QtQuick

Bridge { count: 1000 }
