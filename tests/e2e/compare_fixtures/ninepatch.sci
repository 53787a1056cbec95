border.left: 12
border.top: 12
border.right: 12
border.bottom: 12
horizontalTileMode: Round
verticalTileMode: Repeat
source: ninepatch.png
