<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Menu</name>
    <message>
        <source>Play</source>
        <translation>Start game</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Options</translation>
    </message>
</context>
</TS>
