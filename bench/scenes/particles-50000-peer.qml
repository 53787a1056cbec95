import QtQuick

ParticlesPeer { count: 50000 }
