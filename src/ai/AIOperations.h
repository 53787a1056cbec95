#pragma once

// The geometry of steering one pose towards another, with y pointing up: distance, the angle between
// the start's heading and the line to the end, and on which side the end lies. Recomputed only when a
// pose changed.
class AIOperations
{
public:
    void setStartPosition(float x, float y, float rotation);
    void setEndPosition(float x, float y, float rotation);
    void updateInformations();

    float getDistanceBetween2Points() const { return m_distance; }
    // Degrees from 0 (heading straight at the end) to 180 (straight away from it).
    float getRotationDifferenceBetween2Points() const { return m_rotationDifference; }
    bool shouldAttackerRotateRight() const { return m_rotateRight; }
    // The end lies behind the start's heading, or exactly beside it.
    bool hasDifferentDirections() const { return m_differentDirections; }

    static float getPythagoras(float a, float b);
    static double getSquare(float a, float b);

private:
    struct Pose
    {
        float x = 0, y = 0, rotation = 0;
        bool operator==(const Pose &other) const
        {
            return x == other.x && y == other.y && rotation == other.rotation;
        }
    };

    Pose m_start, m_end;
    float m_dx = 0, m_dy = 0;
    float m_rotationDifference = 0;
    float m_distance = 0;
    bool m_startChanged = true, m_endChanged = true;
    bool m_rotateRight = false;
    bool m_differentDirections = false;
};
